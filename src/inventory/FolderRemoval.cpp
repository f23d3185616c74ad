/*
 * Deletes a folder tree depth first through the FileSystem interface, reporting through optional
 * callbacks. RemoveFolderTree checks the top folder, empties it with RemoveContents, and judges
 * success only by whether the folder still exists.
 */
#include "inventory/FolderRemoval.h"

#include "common/PathUtils.h"

namespace torvik {
namespace {

void RemoveContents(FileSystem& fs, const std::wstring& folder) {
    for (const FindData& entry : fs.FindFiles(folder, L"*")) {
        const std::wstring path = MakeFn(folder, entry.name);
        if (entry.IsDirectory()) {
            // A link is removed as an empty folder without being walked, so its target's contents
            // stay.
            if (!entry.IsReparsePoint()) {
                RemoveContents(fs, path);
            }
            // Failures here are not checked; the DirectoryExists test after the walk decides the
            // result.
            fs.RemoveEmptyDirectory(path);
        } else {
            fs.RemoveFile(path);
        }
    }
}

} // namespace

bool RemoveFolderTree(FileSystem& fs, const std::wstring& folder,
                      const FolderRemovalMessages& messages) {
    const auto entry = fs.FindEntry(RemoveTrailingBackslash(folder));
    if (!entry || !entry->IsDirectory()) {
        // A missing path, or a file of that name, gives true unless a folder exists there.
        return !fs.DirectoryExists(folder);
    }
    // Only the top folder's attributes are checked; protected subfolders are attempted like any
    // other.
    if ((entry->attributes & (kAttrReadOnly | kAttrHidden)) != 0) {
        if (messages.protectedFolder) {
            messages.protectedFolder(folder);
        }
        return false;
    }
    RemoveContents(fs, folder);
    fs.RemoveEmptyDirectory(folder);
    if (fs.DirectoryExists(folder)) {
        if (messages.notRemoved) {
            messages.notRemoved(folder);
        }
        return false;
    }
    return true;
}

} // namespace torvik
