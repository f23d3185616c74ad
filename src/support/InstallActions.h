#pragma once
#include "inventory/ShellOperations.h"
#include "inventory/ShortcutIcons.h"
#include "support/InstallRules.h"
#include "support/InstallationParameters.h"

namespace torvik {

// The file work of an installation and an uninstallation, without the
// wizard: the copy, the shortcuts, the record of the folder and the roaming
// marker, and the removal. Every step runs on the calling thread.
class InstallActions {
public:
    InstallActions(const AppFolders& folders, const ShortcutIcons& icons, ShellOperations& shell,
                   const InstallationParameters& params)
        : folders_(folders), icons_(icons), shell_(shell), params_(params) {}

    // Copies the running executable to InstalledExe, creating the folder
    // first. The copy goes to a file beside it and replaces an older copy
    // only when complete, so a failure leaves the folder as it was. Throws
    // TorvikError with the message for the error page.
    void InstallExecutable() const;

    // The chosen shortcuts to InstalledExe; the Start Menu gets the program
    // and its uninstall entry (argument "uninstall").
    void CreateShortcuts(const InstallChoices& choices) const;

    // Writes the installation-path file (replacing it, its folder created)
    // and creates or removes the roaming marker beside InstalledExe. False
    // when the file could not be written.
    bool RecordInstallation(bool roaming) const;

    // Removes InstalledExe once this process has ended (with its folder when
    // that is then empty). The user's settings, the installation-path file
    // and the browser's emulation value stay.
    void RemoveExecutable() const;
    void RemoveShortcuts() const;

private:
    const AppFolders& folders_;
    const ShortcutIcons& icons_;
    ShellOperations& shell_;
    const InstallationParameters& params_;
};

} // namespace torvik
