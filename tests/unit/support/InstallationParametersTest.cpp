/*
 * Checks how SetInstallationParameters derives the install folder, the installed executable, the
 * uninstall entry name, the Start Menu folder and the ini that records a chosen folder, and how
 * that ini is written and read back. Each fixture sets a Start Menu folder and runs the program
 * from a downloaded setup file before Set is called, so Folders() answers from that shell state.
 */
#include <gtest/gtest.h>

#include "fakes/AppFixture.h"
#include "support/InstallationParameters.h"

namespace torvik {
namespace {

using testing::AppFixture;

// The ini sits under the company folder in the local AppData folder and is named after the
// executable plus ".install.ini"; tests add this file to seed a recorded folder.
constexpr const wchar_t* kIni =
    L"C:\\users\\joe\\AppData\\Local\\Torvik Software\\updater.exe.install.ini";

struct ParametersFixture : AppFixture {
    ParametersFixture() {
        shell.folders[Csidl::StartMenu] = L"C:\\users\\joe\\Start Menu";
        RunFrom(L"C:\\Downloads\\updater_setup.exe");
    }
    // The default base folder is passed without a trailing backslash; the expected values show one
    // is added before the executable name is joined.
    InstallationParameters Set() {
        return SetInstallationParameters(Folders(), L"C:\\Program Files (x86)\\Torvik Software",
                                         L"updater.exe", L"Torvik Updater", L"Torvik Software");
    }
};

TEST(InstallationParameters, DefaultsForThisProgram) {
    ParametersFixture f;
    const InstallationParameters p = f.Set();
    EXPECT_EQ(p.InstallationPath, L"C:\\Program Files (x86)\\Torvik Software\\");
    EXPECT_EQ(p.InstalledExe, L"C:\\Program Files (x86)\\Torvik Software\\updater.exe");
    EXPECT_EQ(p.ExeFileName, L"updater.exe");
    EXPECT_EQ(p.ProgramName, L"Torvik Updater");
    EXPECT_EQ(p.CompanyName, L"Torvik Software");
    EXPECT_EQ(p.UninstallName, L"Uninstall Torvik Updater");
    EXPECT_EQ(p.StartMenuProgramsFolder, L"C:\\users\\joe\\Start Menu\\Programs\\Torvik Software");
    EXPECT_EQ(p.InstallIniFn, kIni);
}

TEST(InstallationParameters, RecordedFolderIsProposedWhileItExists) {
    struct Case {
        std::string file;
        bool folderExists;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF[installation_path]\r\nC:\\Tools\\X\\\r\n", true, L"C:\\Tools\\X\\"},
        {"[installation_path]\r\n\r\n  C:\\Tools\\X  \r\n[other]\r\nD:\\\r\n", true,
         L"C:\\Tools\\X\\"},
        {"[installation_path]\r\nC:\\Tools\\X\r\n", false,
         L"C:\\Program Files (x86)\\Torvik Software\\"},
        {"[INSTALLATION_PATH]\r\nC:\\Tools\\X\r\n", true,
         L"C:\\Program Files (x86)\\Torvik Software\\"},
        {"[installation_path]\r\n", true, L"C:\\Program Files (x86)\\Torvik Software\\"},
    };
    // By row: a leading byte order mark is skipped; blank lines and surrounding spaces are
    // dropped, a backslash is appended and later sections are ignored; a recorded folder that does
    // not exist falls back to the default; the section name only matches in lower case; an empty
    // section also falls back.
    for (const auto& c : cases) {
        ParametersFixture f;
        f.fs.AddFile(kIni, c.file);
        if (c.folderExists) {
            f.fs.AddFolder(L"C:\\Tools\\X");
        }
        const InstallationParameters p = f.Set();
        EXPECT_EQ(p.InstallationPath, c.expected) << c.file;
        EXPECT_EQ(p.InstalledExe, std::wstring(c.expected) + L"updater.exe");
    }
}

TEST(InstallationParameters, FileRoundTrip) {
    const std::string bytes = InstallationPathFileBytes(L"C:\\Tools\\\u00c5 X\\");
    // The file is a byte order mark, the section header, then the path in UTF-8, each line ending
    // in CRLF; reading it back gives the same wide path.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF[installation_path]\r\nC:\\Tools\\\xC3\x85 X\\\r\n");
    EXPECT_EQ(RecordedInstallationPath(bytes), L"C:\\Tools\\\u00c5 X\\");
    EXPECT_EQ(RecordedInstallationPath(""), L"");
}

} // namespace
} // namespace torvik
