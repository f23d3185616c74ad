/*
 * Assembles and sends crash reports. UpTimeText and WindowsVersionLine format single lines, and
 * RedactSecrets masks the given secrets. CrashReportForm turns a CrashReportPost into a
 * fixed-order form, redacting before two fields are enciphered, since masking cannot reach text
 * once it is enciphered. SendCrashReport posts that form, retrying failed attempts.
 */
#include "support/CrashReportPost.h"

#include <algorithm>

#include "common/Text.h"
#include "protocol/Cipher.h"
#include "support/ExceptionReport.h"
#include "support/TimeSpanText.h"
#include "support/WinHttpX.h"

namespace torvik {

std::wstring UpTimeText(double upSeconds, bool shutdownSignal) {
    // TimeSpanToFreeText's text is followed by one space and the state; only the closing state
    // carries a semicolon.
    return L"Program up time:::" + TimeSpanToFreeText(upSeconds) + L" " +
           (shutdownSignal ? L"(closing);" : L"(running)") + L"\r\n";
}

std::wstring WindowsVersionLine(const std::wstring& productName, const std::wstring& servicePack,
                                uint32_t major, uint32_t minor, uint32_t build, bool is64Bit) {
    std::wstring line = productName;
    // An empty service pack adds nothing, so no doubled space appears between the product name and
    // the comma.
    if (!servicePack.empty()) {
        line += L" " + servicePack;
    }
    return line + L", version " + std::to_wstring(major) + L"." + std::to_wstring(minor) +
           L", build " + std::to_wstring(build) + (is64Bit ? L", 64-bit" : L", 32-bit");
}

namespace {

// Letters of any script and digits: a secret beside one of them is part of
// a longer word.
bool IsWordCharacter(wchar_t c) {
    // Every code unit at or above 0x80 counts, so accented letters and other scripts, but also
    // non-ASCII punctuation, join a word.
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c >= 0x80;
}

bool StandsAlone(const std::wstring& text, size_t at, size_t length) {
    // Each bounds test comes first, so text[at - 1] and text[at + length] are read only inside the
    // string; a secret at the very start or end stands alone on that side.
    return (at == 0 || !IsWordCharacter(text[at - 1])) &&
           (at + length == text.size() || !IsWordCharacter(text[at + length]));
}

std::vector<std::wstring> RedactedReport(std::vector<std::wstring> lines,
                                         const std::vector<std::wstring>& secrets) {
    for (auto& line : lines) {
        // Only the report line quoting the exception message is redacted; every other report line
        // passes through unchanged.
        if (StartsWith(line, kExceptionMessageLine)) {
            line = RedactSecrets(std::move(line), secrets);
        }
    }
    return lines;
}

} // namespace

std::wstring RedactSecrets(std::wstring text, const std::vector<std::wstring>& secrets) {
    // Masking longer secrets first matters: with "pass" and "password", the text "password"
    // becomes "*****", whereas "pass" first would leave "****word". stable_sort keeps equal-length
    // secrets in their given order.
    std::vector<std::wstring> longestFirst = secrets;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& secret : longestFirst) {
        if (secret.empty()) {
            continue;
        }
        // A 3-character secret gets "***"; a 12-character one gets "*****".
        const std::wstring mask(std::min<size_t>(secret.size(), 5), L'*');
        const bool anywhere = secret.size() >= kSecretMaskedInsideWords;
        for (size_t at = text.find(secret); at != std::wstring::npos;) {
            if (anywhere || StandsAlone(text, at, secret.size())) {
                text.replace(at, secret.size(), mask);
                // The search resumes just past the inserted mask, so the mask itself is never
                // searched again; a skipped short match advances by one, so overlapping matches
                // are still found.
                at = text.find(secret, at + mask.size());
            } else {
                at = text.find(secret, at + 1);
            }
        }
    }
    return text;
}

MultipartFields CrashReportForm(const CrashReportPost& post,
                                const std::vector<std::wstring>& secrets) {
    std::vector<std::wstring> diagnostic;
    for (const auto& line : post.diagnosticLines) {
        diagnostic.push_back(RedactSecrets(line, secrets));
    }
    MultipartFields form;
    form.AddText(L"Application", post.application);
    form.AddText(L"Build", post.build);
    form.AddText(L"Exception", RedactSecrets(post.exception, secrets));
    form.AddText(L"ExceptionReport", JoinLines(RedactedReport(post.report, secrets)));
    form.AddText(L"WindowsVersion", post.windowsVersion);
    form.AddText(L"Details",
                 EncryptX(UpTimeText(post.upSeconds, post.shutdownSignal), kCrashReportKey));
    form.AddText(L"AdditionalData", EncryptX(LinesToText(diagnostic), kCrashReportKey));
    return form;
}

CrashReportDelivery SendCrashReport(WinHttpTransport& transport, const AnsiCodePage& ansi,
                                    const FileSystem& files, const std::wstring& url,
                                    const MultipartFields& form) {
    // Every form field becomes a variable of one fresh TWinHttpX client, so each attempt sends the
    // same request.
    TWinHttpX http(transport, ansi, files);
    for (const auto& field : form.TextFields()) {
        http.AddVariable(field.name, field.value);
    }
    http.RequestMethod = HTTPrm_Post;
    CrashReportDelivery delivery;
    // A post that throws five times and then succeeds returns attempts 6 and delivered true; six
    // throws return attempts 6 and delivered false.
    while (delivery.attempts < kCrashReportAttempts && !delivery.delivered) {
        ++delivery.attempts;
        try {
            http.ExecuteUrl(url);
            delivery.delivered = true;
        } catch (...) {
            // The next attempt starts over; the last failure loses the report.
        }
    }
    return delivery;
}

} // namespace torvik
