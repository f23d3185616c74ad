#pragma once
#include "inventory/ShellOperations.h"
#include "inventory/ShortcutIcons.h"
#include "support/ChangeIcon.h"
#include "support/InstallRules.h"
#include "support/InstallationParameters.h"

namespace torvik {

// The file work of an installation and an uninstallation, without the
// wizard: the copy, the shortcuts, the record of the folder and the roaming
// marker, and the removal. Every step runs on the calling thread.
class InstallActions {
public:
    InstallActions(const AppFolders& folders, const ShortcutIcons& icons, ShellOperations& shell,
                   const IconChanger& iconChanger, const InstallationParameters& params)
        : folders_(folders), icons_(icons), shell_(shell), iconChanger_(iconChanger),
          params_(params) {}

    // Copies the running executable to InstalledExe, creating the folder
    // first, and gives the copy the application's icon (a problem with the
    // icons shows its message and the copy keeps the setup look). The copy
    // goes to a file beside it and replaces an older copy only when
    // complete, so a failure leaves the folder as it was. Throws TorvikError
    // with the message for the error page.
    void InstallExecutable() const;

    // Gives a copy of the program the application's icon in place of the
    // setup look; a problem shows its message and leaves the file alone.
    void GiveMainIcon(const std::wstring& exeFile) const;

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
    const IconChanger& iconChanger_;
    const InstallationParameters& params_;
};

} // namespace torvik
