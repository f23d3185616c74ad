/*
 * Tests choosing and storing a browser emulation value for each executable in the user registry.
 * Fakes stand in for the registry, dialogs and processes. CheckBrowserEmulation maps an Internet
 * Explorer major version to a value and writes it for the running executable. When the stored
 * value changes, it shows a restart message and ends the process, which the fake signals by
 * throwing ProcessExited. InternetExplorerMajorVersion reads the version text of a system DLL, and
 * MajorVersionOf parses that text.
 */
#include <gtest/gtest.h>

#include "fakes/FakeFileSystem.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeVersionInfo.h"
#include "support/BrowserEmulation.h"

namespace torvik {
namespace {

using testing::FakeDialogs;
using testing::FakeFileSystem;
using testing::FakeProcesses;
using testing::FakeResource;
using testing::FakeShellFolders;
using testing::FakeUserRegistry;
using testing::FakeVersionInfo;
using testing::ProcessExited;

constexpr const wchar_t* kRestart = L"Program needs to restart to complete browser configuration";

// Each case builds a fresh BrowserEmulation on fakes, so written values and messages do not carry
// over between cases.
struct EmulationFixture {
    FakeUserRegistry registry;
    FakeDialogs dialogs;
    FakeProcesses processes;
    BrowserEmulation emulation{{registry, dialogs, processes}};

    // Returns the value stored for an executable name, or nullopt when nothing was written.
    std::optional<uint32_t> Stored(const std::wstring& exe) const {
        return registry.ReadDword(kBrowserEmulationKey, exe);
    }
};

TEST(BrowserEmulation, MajorVersionOfAFileVersionText) {
    struct Case {
        const wchar_t* text;
        int major;
    };
    // Only the digits before the first dot count. Text with no dot, with a non-digit before the
    // dot or with a space before it gives -1.
    const Case cases[] = {
        {L"9.00.8112.16421", 9},
        {L"11.0.9600.17041", 11},
        {L"8.00.6001.18702", 8},
        {L"7.00.6000.16386", 7},
        {L"11", -1},
        {L"", -1},
        {L"x.1", -1},
        {L".1", -1},
        {L"11 .0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MajorVersionOf(c.text), c.major) << c.text;
    }
}

TEST(BrowserEmulation, InternetExplorerVersionFromIeframeElseShdocvw) {
    FakeFileSystem fs;
    FakeShellFolders shell;
    shell.folders[Csidl::System] = L"C:\\windows\\system32";
    FakeVersionInfo info;
    const auto resource = [](const wchar_t* version) {
        FakeResource r;
        r.translations = {0x04b00409};
        r.strings[L"\\StringFileInfo\\040904b0\\FileVersion"] = version;
        return r;
    };
    // shdocvw.dll is read as long as ieframe.dll does not exist in the file system.
    info.files[L"C:\\windows\\system32\\shdocvw.dll"] = resource(L"7.00.6000.16386");
    EXPECT_EQ(InternetExplorerMajorVersion(fs, shell, info), 7);
    fs.AddFile(L"C:\\windows\\system32\\ieframe.dll");
    // Once ieframe.dll exists it takes precedence. Spaces around its version text are trimmed,
    // unlike a space inside it.
    info.files[L"C:\\windows\\system32\\ieframe.dll"] = resource(L" 11.00.9600.16428 ");
    EXPECT_EQ(InternetExplorerMajorVersion(fs, shell, info), 11);
    // Without a system folder no DLL path can be formed, so the result is -1.
    shell.folders.clear();
    EXPECT_EQ(InternetExplorerMajorVersion(fs, shell, info), -1);
}

TEST(BrowserEmulation, NewerExplorerWritesTheValueAndRestarts) {
    struct Case {
        int major;
        std::optional<uint32_t> value; // written; nullopt: nothing
    };
    // Versions 9 and 11 map to 9999 and version 8 to 8000. Version 7 and the unknown -1 write
    // nothing and need no restart.
    const Case cases[] = {{9, 9999}, {11, 9999}, {8, 8000}, {7, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases) {
        EmulationFixture f;
        if (c.value) {
            try {
                f.emulation.CheckBrowserEmulation(c.major);
                ADD_FAILURE() << "no restart for " << c.major;
            } catch (const ProcessExited& e) {
                // The process ends with exit code 0 after the restart message.
                EXPECT_EQ(e.code, 0u);
            }
            EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{kRestart}) << c.major;
            // The restart message is shown as a plain dialog.
            EXPECT_EQ(f.dialogs.plainDialogs, f.dialogs.messages) << c.major;
        } else {
            f.emulation.CheckBrowserEmulation(c.major);
            EXPECT_TRUE(f.dialogs.messages.empty()) << c.major;
        }
        // Stored for the running executable's file name.
        EXPECT_EQ(f.Stored(L"updater.exe"), c.value) << c.major;
    }
}

TEST(BrowserEmulation, StoredValueMeansNoRestart) {
    EmulationFixture f;
    // A stored value that already equals the target needs neither a write nor a restart.
    f.registry.values[FakeUserRegistry::Key(kBrowserEmulationKey, L"updater.exe")] = 9999;
    f.emulation.CheckBrowserEmulation(11);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_EQ(f.registry.writes, 0);
    // Another value is replaced.
    f.registry.values[FakeUserRegistry::Key(kBrowserEmulationKey, L"updater.exe")] = 8000;
    EXPECT_THROW(f.emulation.CheckBrowserEmulation(11), ProcessExited);
    EXPECT_EQ(f.Stored(L"updater.exe"), 9999u);
}

TEST(BrowserEmulation, SilentWriteForAnotherExecutable) {
    EmulationFixture f;
    // Unlike the check, setting a value for another executable shows nothing and leaves the
    // running executable's entry alone.
    f.emulation.SetBrowserEmulation(BrowserEmulationKind::IE7, L"other.exe", true);
    EXPECT_EQ(f.Stored(L"other.exe"), 7000u);
    EXPECT_FALSE(f.Stored(L"updater.exe").has_value());
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(BrowserEmulation, PresetForAnInstalledCopyIsSilent) {
    struct Case {
        int major;
        std::optional<uint32_t> value;
    };
    const Case cases[] = {{8, 8000}, {9, 9999}, {7, std::nullopt}};
    for (const auto& c : cases) {
        EmulationFixture f;
        // The name is stored in lower case, as the lookup under updater.exe shows.
        f.emulation.PresetBrowserEmulation(c.major, L"Updater.exe");
        EXPECT_EQ(f.Stored(L"updater.exe"), c.value) << c.major;
        EXPECT_TRUE(f.dialogs.messages.empty());
    }
}

TEST(BrowserEmulation, FailedWriteGoesOnWithoutRestart) {
    EmulationFixture f;
    // When the registry write fails, nothing changed, so no restart follows.
    f.registry.failWrites = true;
    f.emulation.CheckBrowserEmulation(11);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_FALSE(f.Stored(L"updater.exe").has_value());
}

} // namespace
} // namespace torvik
