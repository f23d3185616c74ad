#include "support/CrashReportPost.h"

#include "common/Text.h"
#include "protocol/Cipher.h"
#include "support/TimeSpanText.h"
#include "support/WinHttpX.h"

namespace torvik {

std::wstring UpTimeText(double upSeconds, bool shutdownSignal) {
    return L"Program up time:::" + TimeSpanToFreeText(upSeconds) + L" " +
           (shutdownSignal ? L"(closing);" : L"(running)") + L"\r\n";
}

std::wstring WindowsVersionLine(const std::wstring& productName, const std::wstring& servicePack,
                                uint32_t major, uint32_t minor, uint32_t build, bool is64Bit) {
    std::wstring line = productName;
    if (!servicePack.empty()) {
        line += L" " + servicePack;
    }
    return line + L", version " + std::to_wstring(major) + L"." + std::to_wstring(minor) +
           L", build " + std::to_wstring(build) + (is64Bit ? L", 64-bit" : L", 32-bit");
}

std::wstring RedactSecrets(std::wstring text, const std::vector<std::wstring>& secrets) {
    for (const auto& secret : secrets) {
        if (!secret.empty()) {
            text = ReplaceAll(std::move(text), secret, L"*****");
        }
    }
    return text;
}

MultipartFields CrashReportForm(const CrashReportPost& post,
                                const std::vector<std::wstring>& secrets) {
    const auto clean = [&](const std::wstring& text) { return RedactSecrets(text, secrets); };
    MultipartFields form;
    form.AddText(L"Application", post.application);
    form.AddText(L"Build", post.build);
    form.AddText(L"Exception", clean(post.exception));
    form.AddText(L"ExceptionReport", clean(JoinLines(post.report)));
    form.AddText(L"WindowsVersion", post.windowsVersion);
    form.AddText(L"Details",
                 EncryptX(UpTimeText(post.upSeconds, post.shutdownSignal), kCrashReportKey));
    form.AddText(L"AdditionalData",
                 EncryptX(clean(LinesToText(post.diagnosticLines)), kCrashReportKey));
    return form;
}

CrashReportDelivery SendCrashReport(WinHttpTransport& transport, const AnsiCodePage& ansi,
                                    const FileSystem& files, const std::wstring& url,
                                    const MultipartFields& form) {
    TWinHttpX http(transport, ansi, files);
    for (const auto& field : form.TextFields()) {
        http.AddVariable(field.name, field.value);
    }
    http.RequestMethod = HTTPrm_Post;
    CrashReportDelivery delivery;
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
