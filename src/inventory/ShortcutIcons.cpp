/*
 * Writes and removes the program's .lnk files through ShellLinks and the file system. Each Create
 * method fills a ShellLinkData and hands it to Save, which answers false for an empty folder, sets
 * the working folder and writes folder plus name ".lnk"; the delete methods rebuild the same file
 * name with LinkFile. Desktop and Quick Launch shortcuts carry no arguments and no icon.
 */
#include "inventory/ShortcutIcons.h"

#include "common/PathUtils.h"
#include "common/Text.h"

namespace torvik {
namespace {

constexpr wchar_t kUninstallIconFile[] = L"shell32.dll";
constexpr int kUninstallIconIndex = 32;

std::wstring LinkFile(const std::wstring& folder, const std::wstring& name) {
    return MakeFn(folder, name + L".lnk");
}

} // namespace

bool ShortcutIcons::CreateDesktopIcon(const std::wstring& target, const std::wstring& name) const {
    return Save(folders_.Env().shell.SpecialFolderPath(Csidl::DesktopDirectory), name,
                {target, L"", L"", L"", 0});
}

bool ShortcutIcons::CreateQuickLaunchIcon(const std::wstring& target,
                                          const std::wstring& name) const {
    return Save(folders_.QuickLaunchFolder(), name, {target, L"", L"", L"", 0});
}

bool ShortcutIcons::CreateStartMenuIcon(const std::wstring& folder, const std::wstring& target,
                                        const std::wstring& name,
                                        const std::wstring& arguments) const {
    // Its result is not checked; whether the shortcut gets written then rests on links_.Create
    // alone.
    folders_.Env().fs.ForceDirectories(folder);
    ShellLinkData data{target, arguments, L"", L"", 0};
    if (ContainsTextAscii(name, L"uninstall")) {
        data.iconFile = kUninstallIconFile;
        data.iconIndex = kUninstallIconIndex;
    }
    return Save(folder, name, std::move(data));
}

void ShortcutIcons::DeleteDesktopIcon(const std::wstring& name) const {
    folders_.Env().fs.RemoveFile(LinkFile(folders_.DesktopFolder(), name));
}

void ShortcutIcons::DeleteQuickLaunchIcon(const std::wstring& name) const {
    folders_.Env().fs.RemoveFile(LinkFile(folders_.QuickLaunchFolder(), name));
}

void ShortcutIcons::DeleteStartMenuIcon(const std::wstring& folder,
                                        const std::wstring& name) const {
    FileSystem& fs = folders_.Env().fs;
    fs.RemoveFile(LinkFile(folder, name));
    // Removes the folder only when no other entry is left in it, so a folder that still holds
    // other shortcuts stays.
    fs.RemoveEmptyDirectory(folder);
}

bool ShortcutIcons::Save(const std::wstring& folder, const std::wstring& name,
                         ShellLinkData data) const {
    if (folder.empty()) {
        return false;
    }
    // Set here for every shortcut, replacing whatever the caller put in workingDirectory: a target
    // "C:\Tools\app.exe" gets the folder "C:\Tools\".
    data.workingDirectory = ExtractFilePath(data.path);
    return links_.Create(LinkFile(folder, name), data);
}

} // namespace torvik
