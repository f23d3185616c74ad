/*
 * Reads one icon image out of another program's resources. The file is mapped as data, and its
 * icon group directory chooses the image that best fits the display. The index then steps from
 * that image's ID. Each resource is copied into a string before the module is freed.
 */
#include "platform/win32/Win32IconResources.h"

#include <windows.h>

#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {
namespace {

// The bytes of one resource of the loaded module; nothing when missing.
std::optional<std::string> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    const HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) {
        return std::nullopt;
    }
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(bytes), size);
}

} // namespace

std::optional<std::string> Win32IconResources::IconImage(const std::wstring& exeFile,
                                                         const std::wstring& group,
                                                         int index) const {
    const UniqueModule module(::LoadLibraryExW(exeFile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) {
        return std::nullopt;
    }
    // Nothing when the file lacks the named group.
    auto directory = ResourceBytes(module.get(), group.c_str(), RT_GROUP_ICON);
    if (!directory) {
        return std::nullopt;
    }
    // The group's directory is read-only resource memory for the API; the
    // copy is ours.
    const int id = ::LookupIconIdFromDirectory(reinterpret_cast<PBYTE>(directory->data()), TRUE);
    if (id == 0) {
        return std::nullopt;
    }
    // The chosen ID plus index names the image: ID 5 with index 2 reads RT_ICON 7, and index 0
    // reads the chosen image itself.
    return ResourceBytes(module.get(), MAKEINTRESOURCEW(id + index), RT_ICON);
}

} // namespace torvik::win32
