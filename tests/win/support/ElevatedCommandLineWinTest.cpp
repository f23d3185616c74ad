#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "inventory/CommandLine.h"
#include "support/InstallRules.h"

namespace torvik {
namespace {

// The arguments a child started with these parameters reads, as its start-up
// splits them.
CommandLine ChildArguments(const std::wstring& params) {
    const std::wstring line =
        L"\"C:\\Program Files (x86)\\Torvik Software\\updater.exe\" " + params;
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    ::LocalFree(argv);
    return CommandLine(std::move(args));
}

TEST(ElevatedCommandLine, ChildReadsTheFolderTextExactlyAndEverySwitch) {
    const wchar_t* folders[] = {
        L"C:\\Program Files (x86)\\Torvik Software",
        L"C:\\Program Files (x86)\\Torvik Software\\",
        L"c:\\program files (x86)\\T & Co\\\u00c5 x\\\\",
        L"C:\\Program Files (x86)\\a b",
    };
    for (const wchar_t* folder : folders) {
        const CommandLine install =
            ChildArguments(ElevatedInstallParameters(folder, {true, false, true, false, false}));
        EXPECT_EQ(install.GetParam(L"InstallationPath"), folder);
        EXPECT_TRUE(install.IsParam(L"ForceInstall"));
        EXPECT_TRUE(install.IsParam(L"AutoStart"));
        EXPECT_TRUE(install.IsParam(L"AutoExit"));
        EXPECT_EQ(install.GetParam(L"DesktopIcon"), L"1") << folder;
        EXPECT_EQ(install.GetParam(L"QuickLaunchIcon"), L"0") << folder;
        EXPECT_EQ(install.GetParam(L"StartMenuEntry"), L"1") << folder;
        EXPECT_EQ(install.GetParam(L"LocalProfile"), L"1") << folder;

        const CommandLine uninstall = ChildArguments(ElevatedUninstallParameters(folder, true));
        EXPECT_EQ(uninstall.GetParam(L"InstallationPath"), folder);
        EXPECT_TRUE(uninstall.IsParam(L"Uninstall"));
        EXPECT_FALSE(uninstall.IsParam(L"uninstall")) << "the Start Menu's word is another";
        EXPECT_EQ(uninstall.GetParam(L"RemoveSettings"), L"1") << folder;
    }
}

} // namespace
} // namespace torvik
