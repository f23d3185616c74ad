/*
 * Receives the program's crash-report and feedback posts. A crash report is parsed in its fixed
 * field order, checked against per-field byte bounds and for hexadecimal, deciphered, and stored
 * with NUL characters replaced. Only after those checks does Intake::admit count it against the
 * client's share, so malformed posts never use up a quota. Feedback follows the same path: bounds,
 * NUL replacement, a check that comments are not empty, admission and storage.
 */
#include "server/Receivers.h"

#include <iterator>

#include "protocol/Cipher.h"
#include "server/CommunityService.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// The program's own bounds (src/support/ExceptionReport.h) with room for
// UTF-8 and for the enciphered fields' hexadecimal.
constexpr size_t kCrashFieldLimits[] = {
    260,        // Application
    64,         // Build
    8 * 1024,   // Exception
    512 * 1024, // ExceptionReport
    512,        // WindowsVersion
    1024,       // Details
    64 * 1024,  // AdditionalData
};
// The limits pair with kCrashReportFields by position, so the two arrays must keep the same length
// and order.
static_assert(std::size(kCrashFieldLimits) == std::size(kCrashReportFields));

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // -1 marks a character that is not a hex digit; callers test for a negative result.
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" not followed by two hex digits, such as "%zz" or a "%4" at the end, is kept
        // literally, and "+" is never turned into a blank.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

bool IsHex(std::string_view text) {
    // Odd lengths cannot be whole bytes, so they are refused; an empty text passes.
    if (text.size() % 2 != 0) {
        return false;
    }
    for (const char c : text) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    return true;
}

ReceiverReply Refused(const std::string& why) {
    return {400, ErrorReply(why)};
}

// A NUL character means nothing in these texts (a garbled line, a deciphered
// field gone wrong), and PostgreSQL cannot keep one in a text: rather than
// lose the whole report, each shows as U+FFFD, on every storage alike.
std::string NulMarked(std::string text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    // The search resumes after the three inserted bytes, so "a\0b\0" becomes "a", U+FFFD, "b",
    // U+FFFD.
    for (size_t at = text.find('\0'); at != std::string::npos;
         at = text.find('\0', at + kReplacement.size())) {
        text.replace(at, 1, kReplacement);
    }
    return text;
}

} // namespace

std::optional<FormFields> ReadCrashReportForm(std::string_view body) {
    FormFields fields;
    size_t at = 0;
    for (size_t i = 0; i < std::size(kCrashReportFields); ++i) {
        // The first field must start the body, and every later one must follow directly as
        // "&Name=".
        const std::string name = std::string(i == 0 ? "" : "&") + kCrashReportFields[i] + "=";
        if (body.compare(at, name.size(), name) != 0) {
            return std::nullopt;
        }
        const size_t start = at + name.size();
        size_t end = body.size();
        if (i + 1 < std::size(kCrashReportFields)) {
            // A value ends only at the next field's own "&Name=", so "Application=x&y&Build=1..."
            // yields Application "x&y".
            end = body.find(std::string("&") + kCrashReportFields[i + 1] + "=", start);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
        }
        // Each value is stored percent-decoded, so the length bounds below apply to decoded bytes.
        fields.emplace(kCrashReportFields[i], PercentDecoded(body.substr(start, end - start)));
        at = end;
    }
    return fields;
}

ReceiverReply ReceiveCrashReport(Storage& storage, std::string_view body,
                                 std::chrono::system_clock::time_point now, const Intake& intake) {
    const std::optional<FormFields> fields = ReadCrashReportForm(body);
    if (!fields) {
        return Refused("the crash report does not hold the fields Application, Build, "
                       "Exception, ExceptionReport, WindowsVersion, Details, AdditionalData "
                       "in that order");
    }
    for (size_t i = 0; i < std::size(kCrashReportFields); ++i) {
        // The check runs on the decoded value.
        if (fields->at(kCrashReportFields[i]).size() > kCrashFieldLimits[i]) {
            return Refused(std::string("the field ") + kCrashReportFields[i] + " is longer than " +
                           std::to_string(kCrashFieldLimits[i]) + " bytes");
        }
    }
    const std::string& details = fields->at("Details");
    const std::string& additional = fields->at("AdditionalData");
    // Both fields must be valid hexadecimal before DecryptX sees them.
    if (!IsHex(details) || !IsHex(additional)) {
        return Refused("Details and AdditionalData must be hexadecimal");
    }
    CrashReport report{.receivedAt = UtcText(now),
                       .application = NulMarked(fields->at("Application")),
                       .build = NulMarked(fields->at("Build")),
                       .exception = NulMarked(fields->at("Exception")),
                       .report = NulMarked(fields->at("ExceptionReport")),
                       .windowsVersion = NulMarked(fields->at("WindowsVersion")),
                       .details = NulMarked(DecryptX(details, kCrashReportKey)),
                       .additionalData = NulMarked(DecryptX(additional, kCrashReportKey))};
    // Admission comes after every check, so a refused or malformed report does not count toward
    // the client's share.
    if (const auto refused = intake.admit()) {
        // A kBusy refusal means the service has no room for another client now, and becomes 503;
        // any other refusal is a per-client limit and becomes 429.
        return {*refused == kBusy ? 503 : 429, ErrorReply(*refused)};
    }
    try {
        storage.SaveCrashReport(report, intake.keep);
    } catch (const StorageError&) {
        return {503, ErrorReply("the report could not be recorded; please try again later")};
    }
    return {200, "ok"};
}

std::string ReceiveFeedback(Storage& storage, const FormFields& fields,
                            std::chrono::system_clock::time_point now, const Intake& intake) {
    // FieldFault's report covers missing fields as well as oversized ones, so the Field lookups
    // below are dereferenced without a check.
    if (const auto fault = FieldFault(fields, {{"name", 200},
                                               {"username", 256},
                                               {"email", 320},
                                               {"comments", 64 * 1024},
                                               {"version", 64},
                                               {"program_id", 260}})) {
        return ErrorReply(*fault);
    }
    const Feedback feedback{.receivedAt = UtcText(now),
                            .name = NulMarked(*Field(fields, "name")),
                            .username = NulMarked(*Field(fields, "username")),
                            .email = NulMarked(*Field(fields, "email")),
                            .comments = NulMarked(*Field(fields, "comments")),
                            .version = NulMarked(*Field(fields, "version")),
                            .programId = NulMarked(*Field(fields, "program_id"))};
    // Feedback with only blanks and line breaks in its comments is answered with a warning before
    // admission, so it is neither counted nor stored.
    if (feedback.comments.find_first_not_of(" \t\r\n") == std::string::npos) {
        return "warning: the feedback holds no comments";
    }
    if (const auto refused = intake.admit()) {
        return ErrorReply(*refused);
    }
    // Only StorageError is caught; other exceptions propagate to the caller.
    try {
        storage.SaveFeedback(feedback, intake.keep);
    } catch (const StorageError&) {
        return ErrorReply("the feedback could not be recorded; please try again later");
    }
    return "feedback_ok";
}

} // namespace torvik::server
