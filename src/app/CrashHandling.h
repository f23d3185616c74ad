#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/CrashDialog.h"
#include "app/Window.h"
#include "common/Guarded.h"
#include "platform/win32/UnhandledFaults.h"
#include "platform/win32/Win32StackWalker.h"
#include "support/CrashReporter.h"

namespace torvik::app {

// The program's crash handling on Windows: a CrashReporter over the running
// system, posting each report from a thread of its own and showing its
// dialog on the main thread. Made once, on the main thread, at start-up;
// lives until the process ends.
class CrashHandling : private CrashPlatform, private CrashReportOutlet {
public:
    struct Setup {
        std::wstring applicationVersion;
        // The texts no report may carry, asked for at each report.
        std::function<std::vector<std::wstring>()> secrets;
        // Sends a report; the default posts it to the report address with
        // up to six attempts, on a thread that ends when it is done.
        std::function<void(const std::wstring& url, MultipartFields form)> send;
        // Opens the maker's web address from a dialog's link (main thread).
        std::function<void(const std::wstring& address)> openAddress;
        // Sends a fault's report before it returns; the default posts it
        // to the report address with up to six attempts.
        std::function<void(const std::wstring& url, MultipartFields form)> sendNow;
    };
    explicit CrashHandling(Setup setup);
    ~CrashHandling() override;
    CrashHandling(const CrashHandling&) = delete;
    CrashHandling& operator=(const CrashHandling&) = delete;

    // Where reports go ("AppException.aspx" beside the service). Reports
    // raised before it is known (while the main window is made, before its
    // first show reads the settings) are held, up to kMaxHeldCrashReports,
    // and sent when it is set.
    void SetReportUrl(const std::wstring& url);

    // Reports the exception being handled (call inside a catch block); the
    // text is its message. Any thread; nothing escapes.
    void HandleCurrentException(const std::wstring& text) noexcept;

    // Makes every failure the language cannot catch, on any thread (an
    // access violation, a division by zero, a stack overflow ...), a crash
    // report too (ReportFault), after which the process ends with the
    // exception code within kFaultReportBound. Call once, at start-up.
    void CatchFaults();
    // The report of a fault of another thread, held meanwhile: the failing
    // stack from the fault's context, the exception class the code's name,
    // the message the fault in words. Sent before this returns (sendNow);
    // no dialog. Nothing escapes.
    void ReportFault(const win32::UnhandledFault& fault) noexcept;

    CrashReporter& Reporter() { return reporter_; }
    // The dialogs shown and not yet closed, for tests.
    std::vector<CrashDialog*> OpenDialogs();

private:
    // CrashPlatform
    uint32_t MainThreadId() const override { return mainThreadId_; }
    std::optional<std::vector<std::wstring>> StackOf(uint32_t threadId) override;
    std::vector<RunningWorker> RunningWorkers() override;
    CrashSystemInfo SystemInfo() override;
    double UpSeconds() override;
    // CrashReportOutlet
    void SendInBackground(MultipartFields form) override;
    void ShowDialog(const std::wstring& message, const std::wstring& details) override;

    std::wstring ReportUrl();
    // The address, and the reports that wait for it while it is empty.
    struct Destination {
        std::wstring url;
        std::vector<MultipartFields> held;
    };
    class MessageWindow;
    void ShowDialogHere(const std::wstring& message, const std::wstring& details);

    Setup setup_;
    const uint32_t mainThreadId_;
    const std::chrono::steady_clock::time_point started_;
    Guarded<Destination> destination_;
    win32::Win32StackWalker walker_;
    CrashReporter reporter_;
    std::unique_ptr<MessageWindow> messages_;
    std::list<std::unique_ptr<CrashDialog>> dialogs_; // main thread only
    std::unique_ptr<win32::FaultCatcher> faults_;     // first to go
};

// The most reports held while no report address is known; later ones are
// dropped, as a run that fails that often before its window shows has said
// what it has to say.
inline constexpr size_t kMaxHeldCrashReports = 10;

// The longest a fault's report may take, building and sending, before the
// process ends regardless.
inline constexpr std::chrono::seconds kFaultReportBound{8};

// Frame lines of the calling thread's stack, without the caller's own
// frame and skip more.
std::vector<std::wstring> CurrentStackLines(int skip);

// The class name of the exception being handled, as the program names it
// ("torvik::TorvikError"); "unknown" for one that is no std::exception.
std::wstring CurrentExceptionClass();

// Makes crash handling the application's error handling: every failure
// that reaches ReportError (any window procedure, any thread that hands its
// failure on) becomes a crash report, and the diagnostic lines noted
// (NoteDiagnostic) go with the next one. nullptr puts the error box back.
void RouteErrorsTo(CrashHandling* handling);

// Points the routed crash handling's reports at "AppException.aspx" beside
// the version-check service; nothing when none is routed.
void SendCrashReportsBeside(const std::wstring& serviceUrl);

} // namespace torvik::app
