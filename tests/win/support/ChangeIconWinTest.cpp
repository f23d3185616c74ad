// The icon change on real executables: the copy of a program that carries
// both icon groups shows the main icon's pictures in its first group; a
// program without them keeps its bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "WinTestSupport.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32IconResources.h"
#include "support/ChangeIcon.h"
#include "support/IconPatch.h"
#include "unit/fakes/FakePlatform.h"

namespace torvik::win32 {
namespace {

// The folder is wiped and recreated around each test; the changer's wait callback only records
// each requested delay in waits, so no test really sleeps.
class ChangeIconWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ASSERT_TRUE(fs.ForceDirectories(folder));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A copy of a program built beside the tests (this one carries the
    // program's pictures, as updater.exe does).
    std::wstring CopyOf(const std::wstring& exeName) {
        const std::wstring copy = folder + L"\\" + exeName;
        EXPECT_TRUE(::CopyFileW(wintest::BesideTestExe(exeName).c_str(), copy.c_str(), FALSE));
        return copy;
    }
    // Returns the image's bytes, or an empty string when the group or index is absent, so an empty
    // result means the image is missing.
    std::string Image(const std::wstring& exe, const wchar_t* group, int index) const {
        return resources.IconImage(exe, group, index).value_or("");
    }

    // Declared before fs, resources and changer and used by SetUp, so it is set before any test
    // body runs.
    const std::wstring folder = wintest::BesideTestExe(L"change_icon_test");
    Win32FileSystem fs;
    Win32IconResources resources;
    testing::FakeDialogs dialogs;
    std::vector<unsigned> waits;
    IconChanger changer{resources, fs, dialogs, [this](unsigned ms) { waits.push_back(ms); }};
};

TEST_F(ChangeIconWinTest, TheCopysFirstGroupShowsTheMainIconAtIndexZeroAndOne) {
    const std::wstring original = wintest::BesideTestExe(L"win_tests.exe");
    const std::wstring copy = CopyOf(L"win_tests.exe");
    // Preconditions: the original carries both groups at indexes 0 and 1 with differing images, so
    // a change to the copy is visible.
    for (const int index : {0, 1}) {
        ASSERT_FALSE(Image(original, kSetupIconGroup, index).empty()) << index;
        ASSERT_FALSE(Image(original, kMainIconGroup, index).empty()) << index;
        ASSERT_NE(Image(original, kSetupIconGroup, index), Image(original, kMainIconGroup, index));
        EXPECT_TRUE(changer.ChangeIcon(copy, index)) << index;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    for (const int index : {0, 1}) {
        // The main image is padded with zero bytes or cut to the setup image's size: a 1000-byte
        // main image against a 1200-byte setup image gets 200 zero bytes appended.
        std::string expected = Image(original, kMainIconGroup, index);
        expected.resize(Image(original, kSetupIconGroup, index).size(), '\0');
        EXPECT_EQ(Image(copy, kSetupIconGroup, index), expected) << index;
        EXPECT_EQ(Image(copy, kMainIconGroup, index), Image(original, kMainIconGroup, index));
    }
    // No temporary file may be left beside the copy after a successful change.
    EXPECT_FALSE(fs.FileExists(copy + L".tmp"));
}

// A program without the groups is refused with one message and keeps every byte; a file that does
// not exist gets the same message.
TEST_F(ChangeIconWinTest, AProgramWithoutTheIconGroupsKeepsItsBytes) {
    const std::wstring copy = CopyOf(L"mutex_probe.exe");
    const auto before = fs.ReadFile(copy);
    EXPECT_FALSE(changer.ChangeIcon(copy, 0));
    EXPECT_EQ(dialogs.messages, std::vector<std::wstring>{kMsgNoSetupIcon});
    EXPECT_EQ(fs.ReadFile(copy), before);
    dialogs.messages.clear();
    EXPECT_FALSE(changer.ChangeIcon(folder + L"\\missing.exe", 0));
    EXPECT_EQ(dialogs.messages, std::vector<std::wstring>{kMsgNoSetupIcon});
}

TEST_F(ChangeIconWinTest, AFileInUseIsReplacedOnceReleased) {
    const std::wstring copy = CopyOf(L"win_tests.exe");
    // Another process's hold: no sharing of delete, as a running program.
    HANDLE held = ::CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Closes the held handle during the second wait, so the attempt after that wait is the first
    // one that can replace the file.
    IconChanger releasing(resources, fs, dialogs, [&](unsigned ms) {
        waits.push_back(ms);
        if (waits.size() == 2 && held != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
    });
    EXPECT_TRUE(releasing.ChangeIcon(copy, 0));
    // Exactly two waits of 1000 ms each are expected before the change succeeds.
    EXPECT_EQ(waits, (std::vector<unsigned>{1000, 1000}));
    EXPECT_TRUE(dialogs.messages.empty());
    // Only the first 40 bytes are compared.
    EXPECT_EQ(Image(copy, kSetupIconGroup, 0).substr(0, 40),
              Image(copy, kMainIconGroup, 0).substr(0, 40));
    // Closes the handle if the changer never waited twice.
    if (held != INVALID_HANDLE_VALUE) {
        ::CloseHandle(held);
    }
}

} // namespace
} // namespace torvik::win32
