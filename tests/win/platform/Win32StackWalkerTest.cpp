/*
 * Checks the Windows stack walker on real threads: the calling thread's stack comes back with each
 * frame tied to a module and an offset within it, another thread's stack can be read while that
 * thread waits and it then goes on, and neither the calling thread nor an ended thread yields a
 * stack. Frames are matched against this executable's file name.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/win32/Win32StackWalker.h"
#include "support/ExceptionReport.h"

namespace torvik::win32 {
namespace {

// Keeps what follows the last backslash or slash of the running module's path; with neither
// present, npos + 1 wraps to 0 and the whole path is returned.
std::wstring ExeName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full = path;
    return full.substr(full.find_last_of(L"\\/") + 1);
}

// Each matching frame adds the bool true as 1, so the result is the number of frames in that
// module.
size_t FramesIn(const std::vector<StackFrame>& frames, const std::wstring& module) {
    size_t count = 0;
    for (const auto& f : frames) {
        count += f.module == module;
    }
    return count;
}

TEST(Win32StackWalker, TheCallingThreadsFramesNameTheirModuleAndOffset) {
    Win32StackWalker walker;
    const std::vector<StackFrame> frames = walker.CurrentStack(0);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].module, ExeName());
    EXPECT_GE(FramesIn(frames, ExeName()), 3u) << "the test body, gtest and main at least";
    // A frame inside the executable must satisfy address minus moduleOffset equals the
    // executable's load base.
    const auto exe = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    for (const auto& f : frames) {
        if (f.module == ExeName()) {
            EXPECT_EQ(f.address - f.moduleOffset, exe);
        }
        const std::wstring line = StackFrameText(f);
        EXPECT_NE(line.find(L"+"), std::wstring::npos) << line;
    }
    // Skipping one frame must give a shorter list than skipping none.
    EXPECT_LT(walker.CurrentStack(1).size(), frames.size()) << "skip leaves out frames";
}

TEST(Win32StackWalker, AnotherThreadIsHeldReadAndLetGo) {
    const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    std::thread worker([&] {
        id = GetCurrentThreadId();
        WaitForSingleObject(go, 30000);
    });
    // Spins until the worker has published its id; the sleep after it lets the worker reach its
    // wait before the stack is read.
    while (id == 0) {
        Sleep(1);
    }
    Sleep(50); // inside the wait
    Win32StackWalker walker;
    const auto frames = walker.StackOfThread(id);
    ASSERT_TRUE(frames.has_value());
    ASSERT_FALSE(frames->empty());
    EXPECT_GE(FramesIn(*frames, ExeName()), 1u) << "the worker's own code is on its stack";
    SetEvent(go);
    worker.join(); // a thread left suspended would never end
    CloseHandle(go);
}

TEST(Win32StackWalker, NoStackForTheCallingOrAnEndedThread) {
    Win32StackWalker walker;
    EXPECT_FALSE(walker.StackOfThread(GetCurrentThreadId()).has_value());
    DWORD ended = 0;
    // The thread is joined before its id is used, so the id names a thread that has already ended.
    std::thread([&] { ended = GetCurrentThreadId(); }).join();
    EXPECT_FALSE(walker.StackOfThread(ended).has_value());
}

} // namespace
} // namespace torvik::win32
