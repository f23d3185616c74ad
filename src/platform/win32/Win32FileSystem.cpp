/*
 * Wraps the Win32 file API behind the FileSystem interface, with wide-character paths throughout.
 * Queries go through GetFileAttributesW or FindFirstFileW, and ToFindData turns the raw find
 * records into FindData with a 64-bit size and time. Reads and writes open a handle per call
 * through UniqueFileHandle, so no handle stays open between calls. Data moves in chunks of at most
 * 1 MiB so each count fits a DWORD. ReadFile is ReadFileRange over the whole file, and
 * WriteFileAtomic writes a side file before putting it in place.
 */
#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "common/PathUtils.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {
namespace {

// Joins the two 32-bit halves: nFileSizeHigh 1 and nFileSizeLow 5 give 4294967301 bytes.
// lastWriteTime is the raw FILETIME value in 100-nanosecond units and is not converted to local
// time.
FindData ToFindData(const WIN32_FIND_DATAW& w) {
    FindData d;
    d.name = w.cFileName;
    d.shortName = w.cAlternateFileName;
    d.attributes = w.dwFileAttributes;
    d.size = (static_cast<uint64_t>(w.nFileSizeHigh) << 32) | w.nFileSizeLow;
    d.lastWriteTime = (static_cast<uint64_t>(w.ftLastWriteTime.dwHighDateTime) << 32) |
                      w.ftLastWriteTime.dwLowDateTime;
    return d;
}

// Loops because WriteFile may write fewer bytes than asked. A call that writes nothing counts as
// failure, so the loop cannot spin forever. An empty string writes nothing and succeeds.
bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

bool Win32FileSystem::FileExists(const std::wstring& path) const {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::DirectoryExists(const std::wstring& path) const {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the folder and any missing ancestors, parents first, by recursion. Success is judged
// only by whether the folder exists at the end, so the results of the recursive call and of
// CreateDirectoryW are ignored, and a folder made meanwhile by someone else still counts. An empty
// path gives false.
bool Win32FileSystem::ForceDirectories(const std::wstring& path) {
    const std::wstring dir = RemoveTrailingBackslash(path);
    if (dir.empty() || DirectoryExists(dir)) {
        return !dir.empty();
    }
    const std::wstring parent = RemoveTrailingBackslash(ExtractFilePath(dir));
    // Stops the climb at a parent equal to the folder itself or ending in ':', such as C:, which
    // is a drive and is never passed on for creation.
    if (!parent.empty() && parent != dir && parent.back() != L':' && !DirectoryExists(parent)) {
        ForceDirectories(parent);
    }
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return DirectoryExists(dir);
}

std::vector<FindData> Win32FileSystem::FindFiles(const std::wstring& folder,
                                                 const std::wstring& mask) const {
    std::vector<FindData> out;
    WIN32_FIND_DATAW w{};
    UniqueFindHandle find(::FindFirstFileW(MakeFn(folder, mask).c_str(), &w));
    // An empty list comes back both when nothing matches and when the search fails; the . and ..
    // entries are dropped from every listing.
    if (!find) {
        return out;
    }
    do {
        const std::wstring name = w.cFileName;
        if (name != L"." && name != L"..") {
            out.push_back(ToFindData(w));
        }
    } while (::FindNextFileW(find.get(), &w));
    return out;
}

std::optional<FindData> Win32FileSystem::FindEntry(const std::wstring& path) const {
    WIN32_FIND_DATAW w{};
    UniqueFindHandle find(::FindFirstFileW(path.c_str(), &w));
    if (!find) {
        return std::nullopt;
    }
    return ToFindData(w);
}

std::optional<std::string> Win32FileSystem::ReadFile(const std::wstring& path) const {
    // 0x7FFFFFFF bytes caps the read at about 2 GiB, so a larger file comes back cut to that
    // length.
    return ReadFileRange(path, 0, static_cast<size_t>(0x7FFFFFFF));
}

std::optional<std::string> Win32FileSystem::ReadFileRange(const std::wstring& path, uint64_t offset,
                                                          size_t count) const {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return std::nullopt;
    }
    const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
    // An offset at or past the end gives an empty string, not nothing, so callers can tell it
    // apart from a file that would not open.
    if (offset >= fileSize) {
        return std::string();
    }
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    // Sizes the buffer to what remains: a 10-byte file read from offset 4 with count 100 gets 6
    // bytes.
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(count, fileSize - offset)), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) {
            return std::nullopt;
        }
        // An early end of file leaves the string shortened to what was read rather than failing.
        if (read == 0) {
            break;
        }
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

// Writes bytes to path plus .tmp, flushes them to disk, closes that file and only then moves it
// over path. As a result, path holds either its old content or the whole new content. Any failure
// deletes the side file and returns false.
bool Win32FileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
    const std::wstring temp = path + L".tmp";
    {
        UniqueFileHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return false;
        }
        if (!WriteAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
            // Closes first: the side file was opened without sharing, so DeleteFileW would fail
            // while the handle is open.
            file.reset();
            ::DeleteFileW(temp.c_str());
            return false;
        }
    }
    // The handle is closed by the end of the block above before the move. Write-through makes the
    // call return only after the move reaches the disk.
    if (!::MoveFileExW(temp.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool Win32FileSystem::AppendToFile(const std::wstring& path, const std::string& bytes) {
    // OPEN_ALWAYS creates a missing file, and FILE_APPEND_DATA alone makes every write land at the
    // end; others may read the file meanwhile.
    UniqueFileHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.get(), bytes);
}

bool Win32FileSystem::CopyOneFile(const std::wstring& from, const std::wstring& to) {
    // FALSE lets the copy overwrite an existing target.
    return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool Win32FileSystem::RemoveFile(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != 0;
}

bool Win32FileSystem::RemoveEmptyDirectory(const std::wstring& path) {
    // Fails on a folder that still holds entries.
    return ::RemoveDirectoryW(path.c_str()) != 0;
}

bool Win32FileSystem::MoveOneFile(const std::wstring& from, const std::wstring& to) {
    // Unlike WriteFileAtomic, this fails when the target already exists.
    return ::MoveFileW(from.c_str(), to.c_str()) != 0;
}

bool Win32FileSystem::ChangeCurrentDirectory(const std::wstring& path) {
    return ::SetCurrentDirectoryW(path.c_str()) != 0;
}

} // namespace torvik::win32
