#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AnsiCodePage.h"
#include "platform/FileSystem.h"
#include "platform/WinHttpTransport.h"
#include "protocol/Cipher.h"
#include "protocol/Multipart.h"

namespace torvik {

// A report is posted at most this often; the first attempt that raises
// nothing ends the sending.
inline constexpr int kCrashReportAttempts = 6;

// What one crash report post carries, in the clear.
struct CrashReportPost {
    std::wstring application; // file name of the running executable
    std::wstring build;       // its version text
    std::wstring exception;   // the exception's message
    std::vector<std::wstring> report;
    std::wstring windowsVersion;
    double upSeconds = 0; // since the process started
    bool shutdownSignal = false;
    std::vector<std::wstring> diagnosticLines;
};

// The clear text of "Details": "Program up time:::1h 2m 5s (running)\r\n",
// or "(closing);" in place of "(running)" once ShutdownSignal is set.
std::wstring UpTimeText(double upSeconds, bool shutdownSignal);

// The operating system on one line: "Windows 7 Ultimate Service Pack 1,
// version 6.1, build 7601, 64-bit"; the service pack only when there is one.
std::wstring WindowsVersionLine(const std::wstring& productName, const std::wstring& servicePack,
                                uint32_t major, uint32_t minor, uint32_t build, bool is64Bit);

// A secret shorter than this is masked only where it stands alone (no
// letter or digit touching it): masked everywhere, a one-letter password
// would turn every such letter of a report into a mask.
inline constexpr size_t kSecretMaskedInsideWords = 4;

// Every occurrence of each non-empty secret (longer ones first, so that no
// shorter one leaves a piece of a longer one behind) replaced by a mask of
// "*" as long as the secret, but never longer than 5: the text never
// grows, so a report within the receiver's limits stays within them. A
// report is built from exception messages and diagnostic lines that may
// quote what the user typed; a password or an account's hash must not
// travel with it.
std::wstring RedactSecrets(std::wstring text, const std::vector<std::wstring>& secrets);

// The URL-encoded form, fields in their fixed order: "Application",
// "Build", "Exception", "ExceptionReport" (lines joined with CR LF),
// "WindowsVersion", "Details" and "AdditionalData" (EncryptX under
// kCrashReportKey of the up time and of the diagnostic lines). Secrets are
// redacted where text from outside the program can stand, before anything
// is enciphered: the exception's message, the report's line that quotes it
// (kExceptionMessageLine) and the diagnostic lines. Stack frames, thread
// names and the system's facts are the program's own and stay as they are.
MultipartFields CrashReportForm(const CrashReportPost& post,
                                const std::vector<std::wstring>& secrets);

// Posts the form to url as a URL-encoded form through a WinHTTP client of
// its own, up to kCrashReportAttempts times with no pause, stopping after
// the first attempt that raises nothing. Failures are swallowed: a report
// that cannot be delivered is lost. Returns the count of attempts made and
// whether one went through.
struct CrashReportDelivery {
    int attempts = 0;
    bool delivered = false;
};
CrashReportDelivery SendCrashReport(WinHttpTransport& transport, const AnsiCodePage& ansi,
                                    const FileSystem& files, const std::wstring& url,
                                    const MultipartFields& form);

} // namespace torvik
