// Fails with a fault the language cannot catch, its crash handling set up
// as updater.exe sets it up and its reports going beside the service:
//   fault_probe KIND THREAD SERVICE_URL
// KIND: access-violation, divide-by-zero, stack-overflow or
// illegal-instruction; THREAD: worker (a TThreadFaultTest), main, or
// two-workers (two TThreadFaultTest at the same moment: one report).
// A reported fault ends it with the exception code; 2 on bad usage, 3 when
// it outlived the fault.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/CrashHandling.h"
#include "inventory/WorkerThread.h"
#include "platform/win32/UniqueHandle.h"

namespace {

// Read at run time, so that no compiler sees the fault coming.
volatile uintptr_t gNowhere = 0x10;
volatile int gZero = 0;
volatile int gSink = 1;

[[gnu::noipa]] void WriteNowhere() {
    *reinterpret_cast<volatile int*>(gNowhere) = 1;
}

[[gnu::noipa]] void DivideByZero() {
    gSink = gSink / gZero; // a constant dividend may compile to no division at all
}

[[gnu::noipa]] int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return gZero == 0 ? Recurse(depth + 1) + frame[0] : 0;
}

[[gnu::noipa]] void ExecuteIllegalInstruction() {
    __builtin_trap();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::map<std::wstring, std::function<void()>> faults = {
        {L"access-violation", WriteNowhere},
        {L"divide-by-zero", DivideByZero},
        {L"stack-overflow", [] { gSink = Recurse(0); }},
        {L"illegal-instruction", ExecuteIllegalInstruction},
    };
    const std::wstring thread = argc == 4 ? argv[2] : L"";
    const auto fault = argc == 4 ? faults.find(argv[1]) : faults.end();
    if (fault == faults.end() ||
        (thread != L"worker" && thread != L"main" && thread != L"two-workers")) {
        return 2;
    }
    using torvik::app::CrashHandling;
    CrashHandling handling(CrashHandling::Setup{L"1.0.0.67", {}, {}, {}, {}});
    torvik::app::RouteErrorsTo(&handling);
    handling.CatchFaults();
    torvik::app::SendCrashReportsBeside(argv[3]);
    if (thread == L"main") {
        fault->second();
    } else if (thread == L"worker") {
        torvik::WorkerThread worker(fault->second, L"TThreadFaultTest");
    } else {
        const torvik::win32::UniqueKernelHandle go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const auto atOnce = [&go, &fault] {
            ::WaitForSingleObject(go.get(), 10000);
            fault->second();
        };
        torvik::WorkerThread first(atOnce, L"TThreadFaultTest");
        torvik::WorkerThread second(atOnce, L"TThreadFaultTest");
        ::Sleep(100);
        ::SetEvent(go.get());
    }
    torvik::app::RouteErrorsTo(nullptr);
    return 3;
}
