#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/FormFields.h"
#include "server/Storage.h"

namespace torvik::server {

// The fields of a crash report, in the order the program posts them.
inline constexpr const char* kCrashReportFields[] = {
    "Application",    "Build",   "Exception",      "ExceptionReport",
    "WindowsVersion", "Details", "AdditionalData",
};

// The fields of the program's URL-encoded crash report. The program leaves
// "&", "=", "+" and "?" unescaped in its values, so a value may hold them:
// each value runs up to "&" and the next field's name and "=", in the fixed
// order; "%" and two hex digits is one byte, and "+" stays "+". Nothing when
// the body does not hold the fields in that order.
std::optional<FormFields> ReadCrashReportForm(std::string_view body);

// What the receivers answer: the status and the text.
struct ReceiverReply {
    int status = 200;
    std::string text;
};

// What lets a well-formed item in: its client's share (admit: nothing when
// it may be stored, and it is then counted, else why not; ReceiverQuota)
// and how many of its kind the storage keeps, the oldest dropped first.
struct Intake {
    std::function<std::optional<std::string>()> admit;
    size_t keep = 0;
};

// "AppException.aspx": a report with every field within its bound and
// "Details" and "AdditionalData" in hexadecimal is deciphered and stored
// ("ok"); anything else is refused with status 400 and an "error: ..."
// line, a report past its client's share with 429 (503 when the service
// follows too many clients to count another), and a storage failure with
// 503.
ReceiverReply ReceiveCrashReport(Storage& storage, std::string_view body,
                                 std::chrono::system_clock::time_point now, const Intake& intake);

// "upgrades/feedback.aspx": "feedback_ok" once stored; "error: ..." for a
// missing or oversized field, feedback past its client's share or a
// storage failure; "warning: ..." for feedback without comments.
std::string ReceiveFeedback(Storage& storage, const FormFields& fields,
                            std::chrono::system_clock::time_point now, const Intake& intake);

} // namespace torvik::server
