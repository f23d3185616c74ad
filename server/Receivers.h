#pragma once
#include <chrono>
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

// "AppException.aspx": a report with every field within its bound and
// "Details" and "AdditionalData" in hexadecimal is deciphered and stored
// ("ok"); anything else is refused with status 400 and an "error: ..."
// line, and a storage failure with 503.
ReceiverReply ReceiveCrashReport(Storage& storage, std::string_view body,
                                 std::chrono::system_clock::time_point now);

// "upgrades/feedback.aspx": "feedback_ok" once stored; "error: ..." for a
// missing or oversized field or a storage failure; "warning: ..." for
// feedback without comments.
std::string ReceiveFeedback(Storage& storage, const FormFields& fields,
                            std::chrono::system_clock::time_point now);

} // namespace torvik::server
