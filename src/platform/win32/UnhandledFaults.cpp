#include "platform/win32/UnhandledFaults.h"

#include <stdexcept>

namespace torvik::win32 {
namespace {

// The thread whose fault is being reported; kClosing while a catcher is
// being taken down. Process-wide, since the filter is.
constexpr DWORD kNoClaim = 0;
constexpr DWORD kClosing = 0xFFFFFFFF;
std::atomic<DWORD> claimant{kNoClaim};
std::atomic<FaultCatcher*> active{nullptr};

// GCC's unwinder raises these (code "GCC" with a variant in the top bits)
// to find handlers; one that reaches the filter is continued so that the
// runtime goes on to std::terminate.
bool IsRuntimeUnwinding(const EXCEPTION_RECORD& record) {
    return (record.ExceptionCode & 0x20FFFFFF) == 0x20474343 &&
           (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
}

[[noreturn]] void EndProcess(DWORD code) {
    ::TerminateProcess(::GetCurrentProcess(), code != 0 ? code : 1);
    for (;;) {
        ::Sleep(INFINITE);
    }
}

HANDLE NewEvent() {
    return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

} // namespace

FaultCatcher::FaultCatcher(Report report, std::chrono::milliseconds bound)
    : report_(std::move(report)), boundMs_(static_cast<DWORD>(bound.count())),
      faultReady_(NewEvent()), reported_(NewEvent()), stop_(NewEvent()),
      reporter_([this] { RunReporter(); }) {
    FaultCatcher* none = nullptr;
    if (!active.compare_exchange_strong(none, this)) {
        ::SetEvent(stop_.get());
        reporter_.join();
        throw std::logic_error("a fault catcher is installed already");
    }
    previous_ = ::SetUnhandledExceptionFilter(Filter);
}

FaultCatcher::~FaultCatcher() {
    DWORD none = kNoClaim;
    if (!claimant.compare_exchange_strong(none, kClosing)) {
        // A fault is being reported: the filter ends the process.
        for (;;) {
            ::Sleep(INFINITE);
        }
    }
    ::SetUnhandledExceptionFilter(previous_);
    ::SetEvent(stop_.get());
    reporter_.join();
    active = nullptr;
    claimant = kNoClaim;
}

void FaultCatcher::RunReporter() {
    reporterThreadId_ = ::GetCurrentThreadId();
    const HANDLE events[] = {faultReady_.get(), stop_.get()};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        return;
    }
    try {
        report_(fault_);
    } catch (...) {
        // The process ends all the same.
    }
    ::SetEvent(reported_.get());
}

LONG WINAPI FaultCatcher::Filter(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (IsRuntimeUnwinding(record)) {
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    const DWORD self = ::GetCurrentThreadId();
    DWORD earlier = kNoClaim;
    if (!claimant.compare_exchange_strong(earlier, self)) {
        if (earlier == kClosing) {
            return EXCEPTION_CONTINUE_SEARCH; // the system's own ending
        }
        FaultCatcher* catcher = active.load();
        if (earlier == self || (catcher != nullptr && self == catcher->reporterThreadId_)) {
            EndProcess(record.ExceptionCode); // a fault inside the reporting
        }
        for (;;) {
            ::Sleep(INFINITE); // the first fault's report ends the process
        }
    }
    FaultCatcher* const installed = active.load();
    if (installed == nullptr) { // entered just as the catcher went
        claimant = kNoClaim;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    FaultCatcher& catcher = *installed;
    // Plain copies into storage made beforehand: nothing allocated, little
    // stack, no lock.
    catcher.fault_.threadId = self;
    catcher.fault_.record = record;
    catcher.fault_.record.ExceptionRecord = nullptr;
    catcher.fault_.context = *pointers->ContextRecord;
    ::SetEvent(catcher.faultReady_.get());
    ::WaitForSingleObject(catcher.reported_.get(), catcher.boundMs_);
    EndProcess(record.ExceptionCode);
}

} // namespace torvik::win32
