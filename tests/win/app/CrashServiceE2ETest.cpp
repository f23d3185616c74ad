// A worker thread's failure under Wine against torvik-service, whose
// address is in TORVIK_SERVICE_URL (CTest entry receivers_e2e, through
// tests/e2e/with-receivers, which then reads what the service stored): the
// report goes through the program's own WinHTTP client, once, and the
// dialog shows while the test goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "WinTestSupport.h"
#include "app/CrashHandling.h"
#include "common/Error.h"
#include "inventory/WorkerThread.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WinHttp.h"
#include "service/Endpoints.h"
#include "support/CrashReportPost.h"

namespace torvik::app {
namespace {

TEST(CrashServiceE2E, AWorkerFailureReachesTheServiceOnceAndTheDialogShows) {
    const char* url = std::getenv("TORVIK_SERVICE_URL");
    ASSERT_NE(url, nullptr) << "run through tests/e2e/with-receivers (CTest receivers_e2e)";
    std::thread sender;
    CrashReportDelivery delivery;
    // The program's own sending, on a thread the test can wait for.
    CrashHandling handling({L"1.0.0.67",
                            [] { return std::vector<std::wstring>{}; },
                            [&](const std::wstring& reportUrl, MultipartFields form) {
                                sender = std::thread([&delivery, reportUrl, form] {
                                    win32::Win32WinHttpTransport transport;
                                    win32::Win32AnsiCodePage ansi;
                                    win32::Win32FileSystem files;
                                    delivery =
                                        SendCrashReport(transport, ansi, files, reportUrl, form);
                                });
                            },
                            {},
                            {}});
    RouteErrorsTo(&handling);
    SendCrashReportsBeside(std::wstring(url, url + std::strlen(url)));

    WorkerThread scan([] { throw TorvikError(L"Disk full in a worker"); }, L"TThreadScan");
    const bool shown =
        wintest::PumpUntil([&] { return handling.OpenDialogs().size() == 1; }, 20000);
    scan.Join();
    RouteErrorsTo(nullptr);
    ASSERT_TRUE(sender.joinable());
    sender.join();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(delivery.delivered);
    EXPECT_EQ(delivery.attempts, 1);
    for (CrashDialog* dialog : handling.OpenDialogs()) {
        ::DestroyWindow(dialog->Handle());
    }
}

} // namespace
} // namespace torvik::app
