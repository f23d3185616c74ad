#pragma once
#include <string>

#include "inventory/AppFolders.h"
#include "platform/ShellLinks.h"

namespace torvik {

// The program's shortcuts on the desktop, in Quick Launch and in a Start
// Menu folder: name + ".lnk", working folder the target's folder. Create
// answers false when the shortcut could not be written; deleting a missing
// shortcut does nothing.
class ShortcutIcons {
public:
    ShortcutIcons(const AppFolders& folders, const ShellLinks& links)
        : folders_(folders), links_(links) {}

    bool CreateDesktopIcon(const std::wstring& target, const std::wstring& name) const;
    bool CreateQuickLaunchIcon(const std::wstring& target, const std::wstring& name) const;
    // Creates folder with its parents first. A name containing "uninstall"
    // (any case) gets the shell's uninstall picture.
    bool CreateStartMenuIcon(const std::wstring& folder, const std::wstring& target,
                             const std::wstring& name, const std::wstring& arguments) const;

    void DeleteDesktopIcon(const std::wstring& name) const;
    void DeleteQuickLaunchIcon(const std::wstring& name) const;
    // Also removes folder when that leaves it empty.
    void DeleteStartMenuIcon(const std::wstring& folder, const std::wstring& name) const;

private:
    bool Save(const std::wstring& folder, const std::wstring& name, ShellLinkData data) const;

    const AppFolders& folders_;
    const ShellLinks& links_;
};

} // namespace torvik
