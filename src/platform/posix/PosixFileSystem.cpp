/*
 * Implements FileSystem with POSIX calls and std::filesystem. Each method first turns the
 * Windows-style wide path into a UTF-8 path with "/" separators through NativePath, then calls the
 * system. FindFiles and FindEntry share Describe, which builds a FindData from lstat, so a
 * symbolic link is flagged as a reparse point but still reports whether its target is a directory.
 * Reads check FileExists first, so a directory or a missing path gives nullopt, and
 * WriteFileAtomic goes through a ".tmp" sibling and a rename. Failures come back as false, nullopt
 * or an empty list, never as exceptions.
 */
#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Utf8.h"
#include "platform/Wildcard.h"

namespace torvik {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochInFileTime = 11644473600ULL;

// Gives nullopt when lstat fails, for example when the entry has vanished since it was listed or
// cannot be examined.
std::optional<FindData> Describe(const std::string& native, const std::wstring& name) {
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
        return std::nullopt;
    }
    FindData d;
    d.name = name;
    bool isDir = S_ISDIR(st.st_mode);
    // The directory flag of a link comes from its target, but the size still comes from lstat, so
    // it is the link's own size; a dangling link counts as a file.
    if (S_ISLNK(st.st_mode)) {
        d.attributes |= kAttrReparsePoint;
        struct stat target {};
        isDir = ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    if (isDir) {
        d.attributes |= kAttrDirectory;
    } else {
        d.size = static_cast<uint64_t>(st.st_size);
    }
    // Only the owner's write bit is consulted; the group and other bits, and who the caller is,
    // are ignored.
    if ((st.st_mode & S_IWUSR) == 0) {
        d.attributes |= kAttrReadOnly;
    }
    // The result is in 100-ns ticks since 1601. For example, 1 s and 50 ns after 1970 gives (1 +
    // 11644473600) * 10^7 + 0, because 50 / 100 truncates to 0.
    d.lastWriteTime =
        (static_cast<uint64_t>(st.st_mtim.tv_sec) + kUnixEpochInFileTime) * 10000000ULL +
        static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    return d;
}

} // namespace

// Only backslashes change; drive letters and other Windows forms pass through as they are.
std::string NativePath(const std::wstring& path) {
    std::wstring p = path;
    for (auto& c : p) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return StringToUtf8(p);
}

bool PosixFileSystem::FileExists(const std::wstring& path) const {
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::DirectoryExists(const std::wstring& path) const {
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::ForceDirectories(const std::wstring& path) {
    std::error_code ec;
    // The error is ignored, and the result comes from the check that follows. So an existing
    // folder gives true, and a path that is a file gives false.
    std::filesystem::create_directories(NativePath(path), ec);
    return DirectoryExists(path);
}

std::vector<FindData> PosixFileSystem::FindFiles(const std::wstring& folder,
                                                 const std::wstring& mask) const {
    std::vector<FindData> out;
    std::string base = NativePath(folder);
    // An empty folder lists the current directory, which ChangeCurrentDirectory can move.
    if (base.empty()) {
        base = ".";
    }
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) {
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        // "." and ".." are dropped before the mask is tested, so even "*" never returns them.
        if (n == "." || n == "..") {
            continue;
        }
        const std::wstring name = Utf8ToString(n);
        if (!ListingMaskMatch(mask, name)) {
            continue;
        }
        // Entries that Describe cannot stat are skipped, and the order is readdir's order.
        if (auto d = Describe(base + "/" + n, name)) {
            out.push_back(std::move(*d));
        }
    }
    ::closedir(dir);
    return out;
}

std::optional<FindData> PosixFileSystem::FindEntry(const std::wstring& path) const {
    std::wstring trimmed = path;
    // Trailing separators are stripped, so "a/b/" names b, but a lone "/" is kept because the loop
    // stops at one character.
    while (trimmed.size() > 1 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    const size_t slash = trimmed.find_last_of(L"\\/");
    return Describe(NativePath(trimmed),
                    slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1));
}

std::optional<std::string> PosixFileSystem::ReadFile(const std::wstring& path) const {
    // Directories and missing paths give nullopt before anything is opened.
    if (!FileExists(path)) {
        return std::nullopt;
    }
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return ss.str();
}

std::optional<std::string> PosixFileSystem::ReadFileRange(const std::wstring& path, uint64_t offset,
                                                          size_t count) const {
    if (!FileExists(path)) {
        return std::nullopt;
    }
    // Opening at the end lets tellg give the file size.
    std::ifstream in(NativePath(path), std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff end = in.tellg();
    if (end < 0) {
        return std::nullopt;
    }
    const uint64_t fileSize = static_cast<uint64_t>(end);
    // An offset at or past the end gives an empty string, not nullopt.
    if (offset >= fileSize) {
        return std::string();
    }
    // The count is clipped to the bytes left: for size 100, offset 90 and count 50, 10 bytes are
    // read.
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(count, fileSize - offset)), '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    // The string is trimmed to the bytes actually read, should the file shrink after its size was
    // taken.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool PosixFileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
    const std::string target = NativePath(path);
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    // On POSIX the rename replaces an existing target.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool PosixFileSystem::AppendToFile(const std::wstring& path, const std::string& bytes) {
    // The file is created when it is missing.
    std::ofstream out(NativePath(path), std::ios::binary | std::ios::app);
    return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

bool PosixFileSystem::CopyOneFile(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    // An existing target is replaced, and errors come back through ec rather than as exceptions.
    std::filesystem::copy_file(NativePath(from), NativePath(to),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

bool PosixFileSystem::RemoveFile(const std::wstring& path) {
    return std::remove(NativePath(path).c_str()) == 0;
}

bool PosixFileSystem::RemoveEmptyDirectory(const std::wstring& path) {
    return ::rmdir(NativePath(path).c_str()) == 0;
}

bool PosixFileSystem::MoveOneFile(const std::wstring& from, const std::wstring& to) {
    // rename() would replace an existing target; MoveFileW does not.
    std::error_code ec;
    // An error from exists() counts as no target, and the rename is tried anyway.
    if (std::filesystem::exists(NativePath(to), ec)) {
        return false;
    }
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool PosixFileSystem::ChangeCurrentDirectory(const std::wstring& path) {
    // The working directory is process-wide, so relative paths everywhere, and FindFiles with an
    // empty folder, follow it.
    return ::chdir(NativePath(path).c_str()) == 0;
}

} // namespace torvik
