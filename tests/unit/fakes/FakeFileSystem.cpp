/*
 * An in-memory FileSystem for tests. Files, folders and aliases live in maps keyed by the
 * lower-cased path without a trailing backslash, and each entry keeps the path as it was added, so
 * listings show the original name. Adding a file creates its missing parent folders, and each
 * write stamps the file with clock_. The fault switches (read-only, unreadable, failing copies,
 * locked files) are each checked only by the operations that use them.
 */
#include "fakes/FakeFileSystem.h"

#include "common/PathUtils.h"
#include "common/Text.h"
#include "platform/Wildcard.h"

namespace torvik::testing {

// Gives one key for paths that differ only in letter case or a trailing backslash: "C:\Apps\" and
// "c:\apps" both become "c:\apps".
std::wstring FakeFileSystem::Key(const std::wstring& path) {
    return LowerCaseAscii(RemoveTrailingBackslash(path));
}

void FakeFileSystem::AddFile(const std::wstring& path, std::string content) {
    ForceDirectories(ExtractFilePath(path));
    // Writing to an existing key replaces its content and resets its write time to clock_.
    files_[Key(path)] = {path, std::move(content), clock_};
}

void FakeFileSystem::AddFolder(const std::wstring& path) {
    ForceDirectories(path);
}

void FakeFileSystem::AddAlias(const std::wstring& shortPath, const std::wstring& longName) {
    aliases_[Key(shortPath)] = longName;
}

void FakeFileSystem::SetWriteTime(const std::wstring& path, uint64_t fileTime) {
    // map::at throws std::out_of_range when no such file exists.
    files_.at(Key(path)).lastWriteTime = fileTime;
}

std::optional<std::string> FakeFileSystem::Content(const std::wstring& path) const {
    const auto it = files_.find(Key(path));
    return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second.content);
}

bool FakeFileSystem::FileExists(const std::wstring& path) const {
    return files_.count(Key(path)) != 0;
}

bool FakeFileSystem::DirectoryExists(const std::wstring& path) const {
    return folders_.count(Key(path)) != 0;
}

bool FakeFileSystem::ForceDirectories(const std::wstring& path) {
    std::wstring p = RemoveTrailingBackslash(path);
    // Walks upward, adding each missing folder, and stops at an existing folder, at a drive part
    // ending in ':', or at an empty path. For C:\A\B with nothing present it adds C:\A\B, then
    // C:\A, and stops at C:.
    while (!p.empty() && p.back() != L':' && !DirectoryExists(p)) {
        folders_[Key(p)] = p;
        p = RemoveTrailingBackslash(ExtractFilePath(p));
    }
    return true;
}

std::vector<FindData> FakeFileSystem::FindFiles(const std::wstring& folder,
                                                const std::wstring& mask) const {
    std::vector<FindData> out;
    const std::wstring parent = Key(folder);
    // Lists only direct children: the parent key must match exactly and the name must fit the
    // mask. Folders come first with size 0, then files, each group in key order.
    auto consider = [&](const std::wstring& path, uint32_t attributes, size_t size) {
        if (Key(ExtractFilePath(path)) == parent && ListingMaskMatch(mask, ExtractFileName(path))) {
            out.push_back({ExtractFileName(path), L"", attributes, size, 0});
        }
    };
    for (const auto& [key, path] : folders_) {
        consider(path, kAttrDirectory, 0);
    }
    for (const auto& [key, entry] : files_) {
        consider(entry.path, 0, entry.content.size());
    }
    return out;
}

std::optional<FindData> FakeFileSystem::FindEntry(const std::wstring& path) const {
    const std::wstring key = Key(path);
    // Aliases are checked first; the long name goes in the first field and the name as asked for
    // in the second.
    if (const auto a = aliases_.find(key); a != aliases_.end()) {
        return FindData{a->second, ExtractFileName(path), kAttrDirectory, 0, 0};
    }
    if (const auto f = folders_.find(key); f != folders_.end()) {
        // Extra attribute bits set for the folder are ORed onto kAttrDirectory.
        const auto extra = folderAttributes_.find(key);
        return FindData{ExtractFileName(f->second), L"",
                        kAttrDirectory | (extra != folderAttributes_.end() ? extra->second : 0u), 0,
                        0};
    }
    if (const auto f = files_.find(key); f != files_.end()) {
        return FindData{ExtractFileName(f->second.path), L"", 0, f->second.content.size(),
                        f->second.lastWriteTime};
    }
    return std::nullopt;
}

std::optional<std::string> FakeFileSystem::ReadFile(const std::wstring& path) const {
    // Only ReadFile honours unreadable_; Content, which copies and tests use, does not.
    if (unreadable_) {
        return std::nullopt;
    }
    return Content(path);
}

bool FakeFileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
    if (readOnly_) {
        return false;
    }
    AddFile(path, bytes);
    return true;
}

bool FakeFileSystem::AppendToFile(const std::wstring& path, const std::string& bytes) {
    if (readOnly_) {
        return false;
    }
    auto it = files_.find(Key(path));
    if (it == files_.end()) {
        AddFile(path, bytes);
    } else {
        // Appending keeps the existing write time; only a newly created file gets clock_.
        it->second.content += bytes;
    }
    return true;
}

bool FakeFileSystem::CopyOneFile(const std::wstring& from, const std::wstring& to) {
    // Copies ignore readOnly_ and unreadable_; only the failing-copies set makes them fail.
    const auto content = Content(from);
    if (!content) {
        return false;
    }
    if (failingCopies_.count(Key(to)) != 0) {
        // A failed copy may leave a partial destination behind.
        AddFile(to, content->substr(0, content->size() / 2));
        return false;
    }
    AddFile(to, *content);
    return true;
}

bool FakeFileSystem::RemoveFile(const std::wstring& path) {
    // A locked file is neither removed nor reported as removed; a missing file also returns false.
    return lockedFiles_.count(Key(path)) == 0 && files_.erase(Key(path)) != 0;
}

bool FakeFileSystem::RemoveEmptyDirectory(const std::wstring& path) {
    const std::wstring key = Key(path);
    if (folders_.count(key) == 0) {
        return false;
    }
    // The backslash stops a sibling such as "c:\ab" from counting as being inside "c:\a".
    const std::wstring below = key + L"\\";
    const auto under = [&below](const std::wstring& k) { return k.rfind(below, 0) == 0; };
    for (const auto& entry : files_) {
        if (under(entry.first)) {
            return false;
        }
    }
    for (const auto& entry : folders_) {
        if (under(entry.first)) {
            return false;
        }
    }
    folders_.erase(key);
    return true;
}

bool FakeFileSystem::MoveOneFile(const std::wstring& from, const std::wstring& to) {
    const auto it = files_.find(Key(from));
    // Fails when the source is missing, when the system is read-only, or when another file already
    // holds the destination. A rename that changes only letter case is allowed.
    if (it == files_.end() || readOnly_ || (files_.count(Key(to)) != 0 && Key(to) != Key(from))) {
        return false;
    }
    Entry entry{to, it->second.content, it->second.lastWriteTime};
    // The old entry is erased before the new one is stored, so a case-only rename keeps the newly
    // cased path.
    files_.erase(it);
    files_[Key(to)] = entry;
    return true;
}

bool FakeFileSystem::ChangeCurrentDirectory(const std::wstring& path) {
    // Stores the path without checking that it exists.
    currentDirectory_ = path;
    return true;
}

} // namespace torvik::testing
