/*
 * Builds the installer's parameters and reads and writes the file that records where the program
 * was last installed. SetInstallationParameters finds that file in the company's folder under
 * local application data. It takes the folder the file records when that folder still exists, and
 * fills the other fields from its arguments. MoveTo derives both path fields from ExeFileName, so
 * that field must be set before MoveTo is called. InstallationPathFileBytes and
 * RecordedInstallationPath write and read the same "[installation_path]" section.
 */
#include "support/InstallationParameters.h"

#include "common/PathUtils.h"
#include "common/Text.h"
#include "common/TextFile.h"
#include "common/Utf8.h"
#include "protocol/IniSections.h"

namespace torvik {
namespace {
constexpr wchar_t kSection[] = L"[installation_path]";
} // namespace

void InstallationParameters::MoveTo(const std::wstring& folder) {
    // The backslash is forced first so that InstalledExe, and any path later built on
    // InstallationPath, joins with exactly one separator.
    InstallationPath = ForceTrailingBackslash(folder);
    InstalledExe = MakeFn(InstallationPath, ExeFileName);
}

std::string InstallationPathFileBytes(const std::wstring& installationPath) {
    return EncodeTextFile({kSection, installationPath});
}

std::wstring RecordedInstallationPath(const std::string& fileBytes) {
    // The program writes this file as UTF-8; one without a mark is read so too.
    const std::wstring text = DecodeTextFile(fileBytes, Utf8ToString);
    return Trim(JoinLines(GetIniSectionInternal(kSection, SplitTextLines(text), false)));
}

InstallationParameters SetInstallationParameters(const AppFolders& folders,
                                                 const std::wstring& defaultFolder,
                                                 const std::wstring& exeFileName,
                                                 const std::wstring& programName,
                                                 const std::wstring& companyFolderName) {
    const FileSystem& fs = folders.Env().fs;
    InstallationParameters p;
    // Only the file-name part of exeFileName names the record: updater.exe gives
    // updater.exe.install.ini.
    p.InstallIniFn = MakeFn(folders.ApplicationDataFolder_Local(), companyFolderName,
                            ExtractFileName(exeFileName) + L".install.ini");
    std::wstring folder = defaultFolder;
    if (const auto bytes = fs.ReadFile(p.InstallIniFn)) {
        const std::wstring recorded = RecordedInstallationPath(*bytes);
        // An empty record, or a recorded folder that has since been removed, falls back to
        // defaultFolder.
        if (!recorded.empty() && fs.DirectoryExists(recorded)) {
            folder = recorded;
        }
    }
    p.ExeFileName = exeFileName;
    p.ProgramName = programName;
    p.CompanyName = companyFolderName;
    p.UninstallName = L"Uninstall " + programName;
    // This must come after ExeFileName is set, since MoveTo builds InstalledExe from it.
    p.MoveTo(folder);
    p.StartMenuProgramsFolder = folders.StartMenuFolder() + L"\\Programs\\" + companyFolderName;
    return p;
}

} // namespace torvik
