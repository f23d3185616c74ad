#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UpdaterProcess.h"

namespace torvik::e2e {
namespace {

class SingleInstanceE2E : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = UpdaterExe();
        ASSERT_FALSE(exe_.empty()) << "TORVIK_UPDATER is not set";
        ASSERT_TRUE(UpdaterWindows().empty()) << "a copy is still running from an earlier test";
        ASSERT_TRUE(WriteSettings(exe_, kNoAutoCheck));
    }
    std::wstring exe_;
};

TEST_F(SingleInstanceE2E, SecondStartActivatesTheFirstAndEnds) {
    UpdaterProcess first(exe_, L"");
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(window));

    UpdaterProcess second(exe_, L"");
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_FALSE(::IsIconic(window)) << "the first window is restored";
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(UpdaterWindows().size(), 1u);
    EXPECT_EQ(first.Close(), 0u);
}

// A message box of this test process with the main window's title, on a
// thread of its own; closed and joined on every way out of the test.
class BoxWithTitle {
public:
    BoxWithTitle()
        : thread_([this] {
              threadId_ = ::GetCurrentThreadId();
              ::MessageBoxW(nullptr, L"A box of another run", kTitle, MB_OK | MB_TOPMOST);
              closed_ = true;
          }) {}
    ~BoxWithTitle() {
        for (int i = 0; i < 200 && !closed_; ++i) {
            if (const HWND box = Find()) {
                PressOk(box);
            }
            ::Sleep(50);
        }
        thread_.join();
    }
    BoxWithTitle(const BoxWithTitle&) = delete;
    BoxWithTitle& operator=(const BoxWithTitle&) = delete;

    // The box once it is shown, waiting up to 5 s; nullptr when none came.
    HWND Wait() const {
        HWND box = nullptr;
        for (int i = 0; i < 100 && (box = Find()) == nullptr; ++i) {
            ::Sleep(50);
        }
        return box;
    }

private:
    HWND Find() const {
        for (HWND hwnd = ::FindWindowW(L"#32770", kTitle); hwnd != nullptr;
             hwnd = ::FindWindowExW(nullptr, hwnd, L"#32770", kTitle)) {
            if (::GetWindowThreadProcessId(hwnd, nullptr) == threadId_) {
                return hwnd;
            }
        }
        return nullptr;
    }
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> closed_{false};
    std::thread thread_;
};

// A message box captioned "Torvik Updater" (a plain dialog of an installer
// run, say), open above the main window, is not the running instance.
TEST_F(SingleInstanceE2E, BoxWithTheSameTitleIsPassedOver) {
    UpdaterProcess first(exe_, L"");
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(window));

    {
        const BoxWithTitle boxes;
        const HWND box = boxes.Wait();
        ASSERT_NE(box, nullptr);
        // The box is the first window with the title: a search by title
        // alone would take it for the running copy.
        EXPECT_EQ(::FindWindowW(nullptr, kTitle), box);

        UpdaterProcess second(exe_, L"");
        EXPECT_EQ(second.WaitForExit(), 0u);
        EXPECT_FALSE(::IsIconic(window)) << "the main window is restored, not the box";
        EXPECT_TRUE(::IsWindowVisible(box)) << "the box stays as it was";
        EXPECT_EQ(UpdaterWindows(), std::vector<HWND>{window});
    }
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(SingleInstanceE2E, HiddenFirstWindowIsShownAgain) {
    UpdaterProcess first(exe_, L"");
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_HIDE);
    UpdaterProcess second(exe_, L"");
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(SingleInstanceE2E, NomutexRunsBesideTheFirst) {
    UpdaterProcess first(exe_, L"");
    ASSERT_NE(first.WaitForWindow(), nullptr);
    UpdaterProcess second(exe_, L"/nomutex");
    EXPECT_NE(second.WaitForWindow(), nullptr);
    EXPECT_EQ(second.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(UpdaterWindows().size(), 2u);
    EXPECT_EQ(second.Close(), 0u);
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(SingleInstanceE2E, CopyUnderAnotherNameIsTurnedAwayByTheTitle) {
    const std::wstring copy = exe_.substr(0, exe_.find_last_of(L'\\') + 1) + L"updater_copy.exe";
    ASSERT_TRUE(::CopyFileW(exe_.c_str(), copy.c_str(), FALSE));
    UpdaterProcess first(exe_, L"");
    ASSERT_NE(first.WaitForWindow(), nullptr);
    UpdaterProcess second(copy, L"");
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_EQ(UpdaterWindows().size(), 1u);
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(SingleInstanceE2E, HeldMutexEndsTheNewCopySilently) {
    // As while the first copy is still starting: no window yet, mutex taken.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Global\\UPDATER.EXE");
    ASSERT_NE(mutex, nullptr);
    UpdaterProcess blocked(exe_, L"");
    EXPECT_EQ(blocked.WaitForExit(), 0u);
    EXPECT_TRUE(UpdaterWindows().empty());
    ::CloseHandle(mutex);

    UpdaterProcess free(exe_, L"");
    ASSERT_TRUE(free.Started());
    EXPECT_NE(free.WaitForWindow(), nullptr);
    EXPECT_EQ(free.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
