/*
 * Checks that the parameter strings built for an elevated or downloaded child survive the system's
 * own command-line split: each string is appended to a quoted program path, split with
 * CommandLineToArgvW and read back through CommandLine. Folder texts with trailing or doubled
 * backslashes, spaces, ampersands and non-ASCII letters must come back exactly.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "inventory/CommandLine.h"
#include "support/InstallRules.h"
#include "support/UpgradeReply.h"

namespace torvik {
namespace {

// The arguments a child started with these parameters reads, as its start-up
// splits them.
CommandLine ChildArguments(const std::wstring& params) {
    // The program path holds spaces and is quoted, so it stays one argument, which the loop from
    // index 1 then drops.
    const std::wstring line =
        L"\"C:\\Program Files (x86)\\Torvik Software\\updater.exe\" " + params;
    int argc = 0;
    // CommandLineToArgvW returns one block freed with LocalFree, so every argument is copied into
    // a std::wstring first.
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
        // Switch names are matched case-sensitively here: "Uninstall" is set while "uninstall" is
        // not found.
        EXPECT_FALSE(uninstall.IsParam(L"uninstall")) << "the Start Menu's word is another";
        EXPECT_EQ(uninstall.GetParam(L"RemoveSettings"), L"1") << folder;
    }
}

TEST(ElevatedCommandLine, AQuotedArgumentIsReadBackUnchanged) {
    // Covers the empty text, trailing and doubled backslashes, a UNC path, embedded quotes,
    // backslashes before a quote and a tab.
    const wchar_t* texts[] = {
        L"",           L"a b",    L"C:\\X\\", L"C:\\X\\\\", L"\\\\server\\share\\",
        L"say \"hi\"", L"a\\\"b", L"\\\"",    L"tab\there",
    };
    for (const wchar_t* text : texts) {
        const CommandLine args = ChildArguments(QuotedArgument(text) + L" /next");
        // Exactly two arguments: the quoted text stays one argument even when empty, and "/next"
        // is not swallowed into it.
        ASSERT_EQ(args.Args().size(), 2u) << text;
        EXPECT_EQ(args.Args()[0], text);
        EXPECT_EQ(args.Args()[1], L"/next") << text;
    }
}

TEST(ElevatedCommandLine, ADownloadedBuildReadsTheInstallationFolder) {
    // Both folders end in a backslash, which sits directly before the closing quote of the built
    // parameter.
    for (const wchar_t* folder :
         {L"C:\\Program Files (x86)\\Torvik Software\\", L"Z:\\a b\\T & Co\\"}) {
        const CommandLine args = ChildArguments(InstallationPathParameter(folder));
        ASSERT_EQ(args.Args().size(), 1u) << folder;
        EXPECT_EQ(args.GetParam(L"InstallationPath"), folder);
    }
}

} // namespace
} // namespace torvik
