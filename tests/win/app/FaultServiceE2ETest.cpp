// Faults the language cannot catch under Wine against torvik-service, whose
// address is in TORVIK_SERVICE_URL (CTest entry fault_e2e, through
// tests/e2e/with-catalogue, which then checks what the service stored with
// tests/e2e/check-fault-reports): fault_probe.exe faults with the program's
// crash handling; the process ends with the exception code, soon.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "WinTestSupport.h"
#include "app/CrashHandling.h"

namespace torvik::app {
namespace {

TEST(FaultServiceE2E, EachFaultIsReportedAndEndsTheProcessWithItsCode) {
    const char* url = std::getenv("TORVIK_SERVICE_URL");
    ASSERT_NE(url, nullptr) << "run through tests/e2e/with-catalogue (CTest fault_e2e)";
    const struct {
        const wchar_t* kind;
        const wchar_t* thread;
        DWORD code;
    } cases[] = {
        {L"access-violation", L"worker", EXCEPTION_ACCESS_VIOLATION},
        {L"divide-by-zero", L"worker", EXCEPTION_INT_DIVIDE_BY_ZERO},
        {L"stack-overflow", L"worker", EXCEPTION_STACK_OVERFLOW},
        {L"illegal-instruction", L"worker", EXCEPTION_ILLEGAL_INSTRUCTION},
        {L"access-violation", L"main", EXCEPTION_ACCESS_VIOLATION},
        // The second fault waits for the first one's report to end the process.
        {L"access-violation", L"two-workers", EXCEPTION_ACCESS_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.kind) + L" " + c.thread);
        const auto start = std::chrono::steady_clock::now();
        const long code = wintest::RunAndWait(L"\"" + wintest::BesideTestExe(L"fault_probe.exe") +
                                                  L"\" " + c.kind + L" " + c.thread + L" " +
                                                  std::wstring(url, url + std::strlen(url)),
                                              30000);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(static_cast<DWORD>(code), c.code) << std::hex << code;
        // The report's bound, and a Wine process's start and end.
        EXPECT_LT(took, kFaultReportBound + std::chrono::seconds(5));
    }
}

} // namespace
} // namespace torvik::app
