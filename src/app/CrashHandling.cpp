/*
 * Turns failures into crash reports. RouteErrorsTo publishes one CrashHandling in an atomic
 * pointer and points the error, worker-failure and diagnostic sinks at functions that read it. An
 * error from any thread then reaches HandleCurrentException, which builds an UnhandledException
 * with the raising stack and hands it to the reporter. Hardware faults come through FaultCatcher
 * to ReportFault and are sent at once, with no dialog. Dialogs are made only on the thread that
 * constructed the handling; other threads post their texts to a message-only window owned by that
 * thread.
 */
#include "app/CrashHandling.h"

#include <cxxabi.h>

#include <atomic>
#include <cwchar>
#include <exception>
#include <thread>
#include <typeinfo>

#include "app/CrashSystemFacts.h"
#include "common/DiagnosticLog.h"
#include "common/WorkerThreads.h"
#include "platform/win32/RaisedStacks.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WinHttp.h"
#include "service/Endpoints.h"
#include "support/CrashReportPost.h"
#include "support/FaultText.h"

namespace torvik::app {
namespace {

// Posted to the message window: a dialog to show, its texts owned by the
// message from then on.
constexpr UINT kWmShowCrashDialog = WM_APP + 0x200;
// Allocated once per posted message and deleted by the message window's procedure.
struct DialogTexts {
    std::wstring message, details;
};

// One text line per frame, in the order the walker gives them.
std::vector<std::wstring> FrameLines(const std::vector<StackFrame>& frames) {
    std::vector<std::wstring> lines;
    for (const auto& frame : frames) {
        lines.push_back(StackFrameText(frame));
    }
    return lines;
}

void SendReportNow(const std::wstring& url, MultipartFields form) {
    // Each call builds its own transport, code page and file system, so the call shares no state
    // between sends.
    try {
        win32::Win32WinHttpTransport transport;
        win32::Win32AnsiCodePage ansi;
        win32::Win32FileSystem files;
        SendCrashReport(transport, ansi, files, url, form);
    } catch (...) {
        // A report that cannot be sent is lost, silently.
    }
}

void PostReport(const std::wstring& url, MultipartFields form) {
    // The url is copied and the form moved into the thread; the thread is detached, so nothing
    // waits for the send to finish.
    std::thread([url, form = std::move(form)]() mutable {
        SendReportNow(url, std::move(form));
    }).detach();
}

// The class name a thread registered under; a generic one for a thread
// that registered none.
std::wstring WorkerClassOr(std::wstring name) {
    return name.empty() ? L"worker thread" : name;
}

std::wstring WorkerClassOf(uint32_t threadId) {
    // Searches the registered workers in order; the first with a matching id wins, and no match
    // gives an empty name.
    for (const NamedWorker& worker : NamedWorkers()) {
        if (worker.threadId == threadId) {
            return worker.className;
        }
    }
    return {};
}

FaultFacts FactsOf(const EXCEPTION_RECORD& record) {
    FaultFacts facts;
    facts.code = record.ExceptionCode;
    facts.address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    // Only these two codes carry the kind of access and its address in the record's first two
    // parameters; for any other code accessKnown stays false.
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
         record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2) {
        facts.accessKnown = true;
        facts.accessKind = static_cast<uint32_t>(record.ExceptionInformation[0]);
        facts.accessAddress = record.ExceptionInformation[1];
    }
    return facts;
}

// A fault's report goes out at once, and shows no dialog: after a fault
// nothing in the process is to be trusted, and a modal loop would run the
// program's windows on it and keep the process, with whatever the failing
// thread holds, alive until someone answers.
class SendingNow : public CrashReportOutlet {
public:
    explicit SendingNow(std::function<void(MultipartFields form)> send) : send_(std::move(send)) {}
    void SendInBackground(MultipartFields form) override { send_(std::move(form)); }
    void ShowDialog(const std::wstring&, const std::wstring&) override {}

private:
    std::function<void(MultipartFields form)> send_;
};

// Atomic because the sinks may fire on any thread while the route is being set or cleared.
std::atomic<CrashHandling*> errorRoute{nullptr};

// Does nothing while no handling is routed.
void RoutedError(const std::wstring& text) {
    if (CrashHandling* handling = errorRoute.load()) {
        handling->HandleCurrentException(text);
    }
}

// Each line with the local time it was noted: "14:05:09.120 TThreadScan started".
void RoutedDiagnostic(const std::wstring& line) {
    if (CrashHandling* handling = errorRoute.load()) {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        // "HH:MM:SS.mmm " takes 13 characters plus the null, within the 16.
        wchar_t time[16];
        std::swprintf(time, std::size(time), L"%02u:%02u:%02u.%03u ", now.wHour, now.wMinute,
                      now.wSecond, now.wMilliseconds);
        handling->Reporter().Diagnostics().Add(time + line);
    }
}

} // namespace

class CrashHandling::MessageWindow : public Window {
public:
    // HWND_MESSAGE makes a message-only window owned by the constructing thread, so posted dialog
    // requests run on that thread.
    explicit MessageWindow(CrashHandling& owner) : owner_(owner) {
        Create(L"TorvikCrashMessages", 0, 0, L"", 0, 0, 0, 0, HWND_MESSAGE);
    }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kWmShowCrashDialog) {
            // Takes ownership of the texts that ShowDialog released, so they are freed once the
            // dialog has been handled.
            const std::unique_ptr<DialogTexts> texts(reinterpret_cast<DialogTexts*>(lParam));
            owner_.ShowDialogHere(texts->message, texts->details);
            return 0;
        }
        return Window::HandleMessage(msg, wParam, lParam);
    }

private:
    CrashHandling& owner_;
};

std::vector<std::wstring> CurrentStackLines(int skip) {
    win32::Win32StackWalker walker;
    // One more frame is skipped to leave out this function's own.
    return FrameLines(walker.CurrentStack(skip + 1));
}

// Names the type of the exception currently being handled, demangled. Outside a catch block there
// is no current exception, and the answer is "unknown".
std::wstring CurrentExceptionClass() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return L"unknown";
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        int status = 0;
        const char* mangled = typeid(e).name();
        // __cxa_demangle allocates with malloc, so std::free releases the result; if the status is
        // nonzero, the mangled name is used.
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
        const std::string text = status == 0 && name ? name.get() : mangled;
        // Widened one char at a time, which fits ASCII type names.
        return std::wstring(text.begin(), text.end());
    } catch (...) {
        // Any exception not derived from std::exception.
        return L"unknown";
    }
}

// The three sinks are set or cleared together; nullptr clears them all.
void RouteErrorsTo(CrashHandling* handling) {
    errorRoute = handling;
    SetErrorSink(handling != nullptr ? RoutedError : nullptr);
    SetWorkerFailureSink(handling != nullptr ? RoutedError : nullptr);
    SetDiagnosticSink(handling != nullptr ? RoutedDiagnostic : nullptr);
}

void SendCrashReportsBeside(const std::wstring& serviceUrl) {
    // Ignored while no handling is routed.
    if (CrashHandling* handling = errorRoute.load()) {
        handling->SetReportUrl(PageBesideService(serviceUrl, L"AppException.aspx"));
    }
}

// The constructing thread becomes the main thread for ShowDialog, and started_ is the zero point
// for UpSeconds.
CrashHandling::CrashHandling(Setup setup)
    : setup_(std::move(setup)), mainThreadId_(::GetCurrentThreadId()),
      started_(std::chrono::steady_clock::now()), reporter_(*this, *this, setup_.secrets),
      messages_(std::make_unique<MessageWindow>(*this)) {
    // Unset senders default to a detached background thread and to the synchronous send.
    if (!setup_.send) {
        setup_.send = PostReport;
    }
    if (!setup_.sendNow) {
        setup_.sendNow = SendReportNow;
    }
    SetThreadIdSource([]() -> uint32_t { return ::GetCurrentThreadId(); });
}

CrashHandling::~CrashHandling() {
    // Clears the route only if it still points here, so a handling routed later stays in place.
    if (errorRoute.load() == this) {
        RouteErrorsTo(nullptr);
    }
}

void CrashHandling::SetReportUrl(const std::wstring& url) {
    // Under the lock, the address is stored and, unless it is empty, the held reports are taken
    // out. Example: two reports raised before the address arrives are both sent below, in the
    // order they were held; an empty address leaves them held.
    std::vector<MultipartFields> held = destination_.With([&](Destination& destination) {
        destination.url = url;
        return url.empty() ? std::vector<MultipartFields>{} : std::move(destination.held);
    });
    // Sent after the lock is released, so a slow send does not block other reports.
    for (MultipartFields& form : held) {
        setup_.send(url, std::move(form));
    }
}

std::wstring CrashHandling::ReportUrl() {
    // Copied under the lock, because SetReportUrl may write it from another thread.
    return destination_.With([](const Destination& destination) { return destination.url; });
}

// noexcept with a catch-all: a failure while reporting is dropped instead of being raised again on
// an error path.
void CrashHandling::HandleCurrentException(const std::wstring& text) noexcept {
    try {
        UnhandledException e;
        e.className = CurrentExceptionClass();
        e.message = text;
        e.threadId = ::GetCurrentThreadId();
        e.threadClass = WorkerClassOr(CurrentWorkerName());
        // The stack where the failure was raised; where none was recorded,
        // the one where it was caught, without the handling's own frame.
        std::optional<win32::RaisedStack> raised = win32::RaisedStackOfCurrentException();
        if (!raised || raised->frames.empty()) {
            // Skips one frame, this function's own.
            std::vector<StackFrame> frames = walker_.CurrentStack(1);
            const uint64_t address = frames.empty() ? 0 : frames.front().address;
            // The address is the recorded raising address if there is one, otherwise the first
            // frame's, or 0 for an empty stack.
            raised = win32::RaisedStack{raised ? raised->address : address, std::move(frames)};
        }
        e.stack = FrameLines(raised->frames);
        e.address = raised->address;
        reporter_.Handle(e);
    } catch (...) {
        // Nothing escapes the crash handling.
    }
}

void CrashHandling::CatchFaults() {
    // From here on, each unhandled fault calls ReportFault.
    faults_ = std::make_unique<win32::FaultCatcher>(
        [this](const win32::UnhandledFault& fault) { ReportFault(fault); }, kFaultReportBound);
}

void CrashHandling::ReportFault(const win32::UnhandledFault& fault) noexcept {
    try {
        const FaultFacts facts = FactsOf(fault.record);
        UnhandledException e;
        e.className = ExceptionCodeName(facts.code);
        e.message = FaultMessage(facts);
        e.address = facts.address;
        e.threadId = fault.threadId;
        e.threadClass = WorkerClassOr(WorkerClassOf(fault.threadId));
        // Opened so the walker can read the faulting thread; the handle closes when the block
        // ends.
        const win32::UniqueKernelHandle thread(
            ::OpenThread(THREAD_QUERY_INFORMATION | THREAD_GET_CONTEXT, FALSE, fault.threadId));
        e.stack = FrameLines(win32::Win32StackWalker::StackOfContext(thread.get(), fault.context));
        // Sends synchronously through sendNow, and only when an address is already known; a fault
        // report is not held for later.
        SendingNow outlet([this](MultipartFields form) {
            if (const std::wstring url = ReportUrl(); !url.empty()) {
                setup_.sendNow(url, std::move(form));
            }
        });
        // For this one report, the outlet takes the place of this object's dialog and background
        // sending.
        reporter_.Handle(e, outlet);
    } catch (...) {
        // Nothing escapes the crash handling.
    }
}

// A snapshot of the registered workers, by id and class name.
std::vector<RunningWorker> CrashHandling::RunningWorkers() {
    std::vector<RunningWorker> workers;
    for (const NamedWorker& worker : NamedWorkers()) {
        workers.push_back({worker.threadId, worker.className});
    }
    return workers;
}

// nullopt when the walker cannot read that thread's stack.
std::optional<std::vector<std::wstring>> CrashHandling::StackOf(uint32_t threadId) {
    auto frames = walker_.StackOfThread(threadId);
    if (!frames) {
        return std::nullopt;
    }
    return FrameLines(*frames);
}

CrashSystemInfo CrashHandling::SystemInfo() {
    return CurrentSystemFacts(setup_.applicationVersion);
}

double CrashHandling::UpSeconds() {
    // Measured on the steady clock, so changes to the wall clock do not affect it.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void CrashHandling::SendInBackground(MultipartFields form) {
    // Held under the same lock that SetReportUrl takes, so that a report
    // raised while the address arrives is either held and then sent by it,
    // or sent here.
    const std::wstring url = destination_.With([&](Destination& destination) {
        // Held only while no address is known and fewer than kMaxHeldCrashReports are waiting;
        // past that limit the report is dropped.
        if (destination.url.empty() && destination.held.size() < kMaxHeldCrashReports) {
            destination.held.push_back(std::move(form));
        }
        return destination.url;
    });
    // The form is moved only when the address is empty, so here it is still intact.
    if (!url.empty()) {
        setup_.send(url, std::move(form));
    }
}

void CrashHandling::ShowDialog(const std::wstring& message, const std::wstring& details) {
    // On the main thread, the dialog opens straight away.
    if (::GetCurrentThreadId() == mainThreadId_) {
        ShowDialogHere(message, details);
        return;
    }
    // Posted, not sent: the main thread may be waiting for this very worker
    // to end, and would never take a sent message.
    auto texts = std::make_unique<DialogTexts>(DialogTexts{message, details});
    // If posting fails, the unique_ptr still owns the texts and frees them, and no dialog appears.
    if (::PostMessageW(messages_->Handle(), kWmShowCrashDialog, 0,
                       reinterpret_cast<LPARAM>(texts.get()))) {
        texts.release(); // the message owns it now
    }
}

void CrashHandling::ShowDialogHere(const std::wstring& message, const std::wstring& details) {
    // Closed dialogs go when the next one comes.
    dialogs_.remove_if([](const auto& dialog) { return dialog->Handle() == nullptr; });
    auto dialog = std::make_unique<CrashDialog>();
    dialog->onOpened = [this] { reporter_.DialogOpened(); };
    dialog->onClosed = [this] { reporter_.DialogClosed(); };
    dialog->website = SiteRoot();
    dialog->openAddress = setup_.openAddress;
    // The dialog is kept only if Create succeeds; otherwise the object is destroyed when this call
    // returns.
    if (dialog->Create(message, details)) {
        dialog->Show();
        dialogs_.push_back(std::move(dialog));
    }
}

// The pointers stay owned by the handling; a dialog closed after this call is freed at the next
// ShowDialogHere.
std::vector<CrashDialog*> CrashHandling::OpenDialogs() {
    std::vector<CrashDialog*> open;
    for (const auto& dialog : dialogs_) {
        if (dialog->Handle() != nullptr) {
            open.push_back(dialog.get());
        }
    }
    return open;
}

} // namespace torvik::app
