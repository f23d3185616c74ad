// What a worker thread keeps of its own (its name, a COM apartment, the
// shell-link factory) ends on the thread, while its storage still exists:
// with this compiler a thread_local object lives in memory that the thread
// library releases before the object's destructor runs, so a destructor
// there works on freed memory and corrupts the heap. Run with Wine's heap
// checking on (win_teardown_heap), which fills freed memory, such a
// destructor crashes or is reported.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <stdexcept>
#include <string>

#include "WinTestSupport.h"
#include "app/ShellIconCache.h"
#include "common/WorkerThreads.h"
#include "inventory/WorkerThread.h"
#include "platform/win32/Win32ShellLinks.h"

namespace torvik {
namespace {

constexpr int kWorkers = 40;

TEST(TeardownThreads, WorkersEndWithTheHeapWhole) {
    ASSERT_TRUE(wintest::HeapsAreWhole());
    // A class name too long for the string's inner buffer, so that the
    // name's text is on the heap; a shortcut read on each worker, which
    // keeps the thread's COM apartment and shell-link factory; an icon
    // fetched, which keeps the icon thread's apartment.
    const std::wstring link = wintest::BesideTestExe(L"fixtures\\") + L"missing.lnk";
    const std::wstring exe = wintest::BesideTestExe(L"win_tests.exe");
    for (int i = 0; i < kWorkers; ++i) {
        WorkerThread worker(
            [&] {
                EXPECT_EQ(CurrentWorkerName(), L"TThreadWithAVeryLongClassName");
                win32::Win32ShellLinks links;
                try {
                    links.Read(link); // made a shell link, then found no file
                } catch (const std::exception&) {
                }
                ShellIconSource icons;
                icons.SmallIcon(exe);
            },
            L"TThreadWithAVeryLongClassName");
        worker.Join();
        EXPECT_EQ(worker.Error(), std::nullopt);
    }
    EXPECT_TRUE(wintest::HeapsAreWhole())
        << "a thread's end released memory twice or wrote freed memory";
}

} // namespace
} // namespace torvik
