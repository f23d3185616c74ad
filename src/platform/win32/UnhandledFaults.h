#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {

// A system exception that nothing handled (an access violation, a division
// by zero, a stack overflow, an illegal instruction ...), as the failing
// thread's exception record and context describe it.
struct UnhandledFault {
    uint32_t threadId = 0;
    EXCEPTION_RECORD record{};
    CONTEXT context{};
};

// Makes the process's unhandled-exception filter hand every such fault, on
// any thread, to report, and end the process afterwards with the exception
// code as its exit code.
//
// The failing thread may be out of stack or hold any lock (the heap's
// included), so the filter itself only copies the fault into storage made
// beforehand and wakes a thread kept waiting for it since start-up; report
// runs there while the failing thread waits, at most `bound`. Whatever report
// did by then, the process ends: a report stuck on a lock the failing thread
// holds is lost, never the ending. Only the first fault is reported: a fault
// on the failing or the reporting thread meanwhile ends the process at once,
// one on any other thread waits for the first fault's end.
//
// The language runtime's own unwinding exceptions are continued, as its
// start-up code's filter does. One object at a time; lives while faults are
// to be reported. A debugger, when attached, sees the faults instead.
class FaultCatcher {
public:
    using Report = std::function<void(const UnhandledFault& fault)>;
    FaultCatcher(Report report, std::chrono::milliseconds bound);
    // Puts the previous filter back. Should a fault be reported meanwhile,
    // waits for the process to end.
    ~FaultCatcher();
    FaultCatcher(const FaultCatcher&) = delete;
    FaultCatcher& operator=(const FaultCatcher&) = delete;

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* pointers);
    void RunReporter();

    Report report_;
    const DWORD boundMs_;
    UniqueKernelHandle faultReady_, reported_, stop_;
    std::atomic<DWORD> reporterThreadId_{0};
    UnhandledFault fault_; // written by the filter before faultReady_ is set
    LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
    std::thread reporter_; // last: starts once everything above exists
};

} // namespace torvik::win32
