#pragma once
#include <string>

#include "inventory/AppFolders.h"

namespace torvik {

// What the installer works with, fixed when the run starts; the wizard may
// move InstallationPath and InstalledExe to the folder the user chose.
struct InstallationParameters {
    std::wstring InstallationPath; // always ends in a backslash
    std::wstring ExeFileName;      // "updater.exe"
    std::wstring InstalledExe;     // InstallationPath + ExeFileName
    std::wstring ProgramName;      // shortcut names and texts
    std::wstring CompanyName;      // the company's folder name
    std::wstring UninstallName;    // "Uninstall " + ProgramName
    std::wstring StartMenuProgramsFolder;
    std::wstring InstallIniFn; // the record of the last installation's folder

    // Points InstallationPath and InstalledExe at folder.
    void MoveTo(const std::wstring& folder);
};

// The parameters for this program. The folder is defaultFolder, or the one
// the installation-path file records when that folder still exists.
InstallationParameters SetInstallationParameters(const AppFolders& folders,
                                                 const std::wstring& defaultFolder,
                                                 const std::wstring& exeFileName,
                                                 const std::wstring& programName,
                                                 const std::wstring& companyFolderName);

// The installation-path file: "[installation_path]" and the folder, UTF-8
// with byte-order mark.
std::string InstallationPathFileBytes(const std::wstring& installationPath);
// The folder such a file records (its section's lines joined and trimmed);
// empty when there is none.
std::wstring RecordedInstallationPath(const std::string& fileBytes);

} // namespace torvik
