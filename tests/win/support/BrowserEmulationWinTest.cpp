/*
 * Exercises the per-user registry wrapper against the real HKEY_CURRENT_USER, the browser version
 * read from the system's browser library, and the browser-emulation check that writes its value
 * once for the running executable. The registry fixture deletes its whole test tree before and
 * after each test, so every case starts with no key.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32VersionInfo.h"
#include "support/BrowserEmulation.h"
#include "unit/fakes/FakePlatform.h"

namespace torvik::win32 {
namespace {

// A subkey of the tree that SetUp and TearDown delete with everything under it.
constexpr wchar_t kTestKey[] = L"Software\\Torvik Tests\\Registry";

class UserRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Torvik Tests"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Torvik Tests"); }
    Win32UserRegistry registry;
};

TEST_F(UserRegistryTest, DwordsRoundTripAndTheKeyIsCreated) {
    EXPECT_FALSE(registry.ReadDword(kTestKey, L"updater.exe").has_value());
    ASSERT_TRUE(registry.WriteDword(kTestKey, L"updater.exe", 9999));
    EXPECT_EQ(registry.ReadDword(kTestKey, L"updater.exe"), 9999u);
    // Registry value names are case-insensitive, so the upper-case name reads the same value.
    EXPECT_EQ(registry.ReadDword(kTestKey, L"UPDATER.EXE"), 9999u);
    // Writing an existing name replaces its value rather than adding a second one.
    ASSERT_TRUE(registry.WriteDword(kTestKey, L"updater.exe", 8000));
    EXPECT_EQ(registry.ReadDword(kTestKey, L"updater.exe"), 8000u);
    EXPECT_FALSE(registry.ReadDword(kTestKey, L"other.exe").has_value());
}

TEST_F(UserRegistryTest, AValueOfAnotherTypeReadsAsMissing) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ value under the same name; sizeof text counts the terminating null, 5 wide
    // characters or 10 bytes. ReadDword must treat a value of another type as absent.
    const wchar_t text[] = L"9999";
    ::RegSetValueExW(key, L"updater.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     sizeof text);
    ::RegCloseKey(key);
    EXPECT_FALSE(registry.ReadDword(kTestKey, L"updater.exe").has_value());
}

TEST(InternetExplorerVersion, ReadsTheSystemsBrowserLibrary) {
    Win32FileSystem fs;
    Win32ShellFolders shell;
    Win32VersionInfo info;
    // Only the lower bound of 7 is checked; the printed number is there for the test log.
    const int major = InternetExplorerMajorVersion(fs, shell, info);
    // Wine ships its own ieframe.dll with a version resource.
    EXPECT_GE(major, 7);
    std::printf("Internet Explorer major version: %d\n", major);
}

// The value lives in the real registry; the restart is seen through the
// fakes' process end.
TEST(BrowserEmulationWin, WritesOnceForTheRunningExecutable) {
    Win32UserRegistry registry;
    testing::FakeDialogs dialogs;
    testing::FakeProcesses processes;
    // Only the executable's file name serves as the value name; any value left from an earlier run
    // is removed first, so the first check finds none.
    processes.exePath = L"C:\\Tools\\X\\torvik_emulation_test.exe";
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserEmulationKey, L"torvik_emulation_test.exe");
    BrowserEmulation emulation({registry, dialogs, processes});
    // The first check writes 9999 and ends the process, which the fake turns into a ProcessExited
    // exception; the second call finds the value, returns normally and shows no second message, so
    // the count stays at 1.
    EXPECT_THROW(emulation.CheckBrowserEmulation(11), testing::ProcessExited);
    EXPECT_EQ(registry.ReadDword(kBrowserEmulationKey, L"torvik_emulation_test.exe"), 9999u);
    // The restarted program finds the value and goes on.
    emulation.CheckBrowserEmulation(11);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserEmulationKey, L"torvik_emulation_test.exe");
}

} // namespace
} // namespace torvik::win32
