#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Multipart.h"
#include "support/DiagnosticLines.h"
#include "support/ExceptionReport.h"

namespace torvik {

// An exception that nothing else handled, as the thread that raised it saw
// it: the stack is the one recorded when it was raised.
struct UnhandledException {
    std::wstring className;
    std::wstring message;
    uint64_t address = 0;
    uint32_t threadId = 0;    // the failing thread
    std::wstring threadClass; // its thread object's class; unused for the main thread
    std::vector<std::wstring> stack;
};

// A running worker thread of the program.
struct RunningWorker {
    uint32_t threadId = 0;
    std::wstring className;
};

// What the crash handling asks of the platform.
class CrashPlatform {
public:
    virtual ~CrashPlatform() = default;
    virtual uint32_t MainThreadId() const = 0;
    // The thread's current stack, as frame lines; nothing when it cannot be
    // taken (the thread has ended, or refuses to be suspended).
    virtual std::optional<std::vector<std::wstring>> StackOf(uint32_t threadId) = 0;
    virtual std::vector<RunningWorker> RunningWorkers() = 0;
    virtual CrashSystemInfo SystemInfo() = 0;
    // Seconds since the process started.
    virtual double UpSeconds() = 0;
};

// Where a report goes: the post (in the background, never blocking the
// caller) and the dialog (on the main thread; the caller waits).
class CrashReportOutlet {
public:
    virtual ~CrashReportOutlet() = default;
    virtual void SendInBackground(MultipartFields form) = 0;
    virtual void ShowDialog(const std::wstring& message, const std::wstring& details) = 0;
};

// Turns each unhandled exception into one report: the report text, one
// post, and a dialog while no more than kMaxOpenCrashDialogs are open. The
// program goes on running. Every thread may call Handle; nothing escapes it,
// and an exception raised while a thread is inside it starts no second
// report.
inline constexpr int kMaxOpenCrashDialogs = 10;

class CrashReporter {
public:
    // secrets: the texts no report may carry (passwords the user typed),
    // asked for at each report.
    CrashReporter(CrashPlatform& platform, CrashReportOutlet& outlet,
                  std::function<std::vector<std::wstring>()> secrets);

    // Whether a report was built (false only for a report raised while this
    // thread was building one, or when the building itself failed).
    bool Handle(const UnhandledException& exception) noexcept { return Handle(exception, outlet_); }
    // The same with the report going to outlet instead: a fault's report,
    // which must be sent before the process ends.
    bool Handle(const UnhandledException& exception, CrashReportOutlet& outlet) noexcept;

    // The dialogs count themselves: created, then destroyed.
    void DialogOpened() { ++openDialogs_; }
    void DialogClosed() { --openDialogs_; }
    int OpenDialogs() const { return openDialogs_; }

    DiagnosticLines& Diagnostics() { return diagnostics_; }

private:
    void Report(const UnhandledException& exception, CrashReportOutlet& outlet);
    CrashFacts FactsOf(const UnhandledException& exception);

    CrashPlatform& platform_;
    CrashReportOutlet& outlet_;
    std::function<std::vector<std::wstring>()> secrets_;
    DiagnosticLines diagnostics_;
    std::atomic<int> openDialogs_{0};
};

} // namespace torvik
