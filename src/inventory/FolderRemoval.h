#pragma once
#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace torvik {

// What a folder removal reports on its way; either may be empty.
struct FolderRemovalMessages {
    // The folder is read-only or hidden and is left alone.
    std::function<void(const std::wstring& folder)> protectedFolder;
    // Something inside the folder, or the folder itself, would not go.
    std::function<void(const std::wstring& folder)> notRemoved;
};

// Removes folder with everything in it; subfolders that are links
// (junctions, symbolic links) are removed as links, never walked into. True
// when the folder is gone afterwards. A read-only or hidden folder is kept.
bool RemoveFolderTree(FileSystem& fs, const std::wstring& folder,
                      const FolderRemovalMessages& messages = {});

} // namespace torvik
