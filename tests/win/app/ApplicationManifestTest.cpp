// updater.exe carries its application manifest: Windows would otherwise
// elevate a 32-bit file named like a setup program at every start, draw the
// controls without visual styles and treat the program as written for Vista.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::wintest {
namespace {

// One element of the manifest: its path from the root (names without
// namespace prefixes, joined by "/"), its attributes and the text up to its
// first child or its end, without the spaces around it.
struct Element {
    std::string path;
    std::map<std::string, std::string> attributes;
    std::string text;
};

std::string LocalName(const std::string& name) {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The elements of a manifest, in document order. Enough XML for a manifest:
// comments, the declaration, nested and empty elements, quoted attributes.
std::vector<Element> Elements(const std::string& xml) {
    std::vector<Element> elements;
    std::vector<std::string> open;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        if (xml.compare(at, 4, "<!--") == 0) {
            at = xml.find("-->", at);
            continue;
        }
        const size_t end = xml.find('>', at);
        if (end == std::string::npos) {
            break;
        }
        const std::string tag = xml.substr(at + 1, end - at - 1);
        at = end;
        if (tag.empty() || tag[0] == '?') {
            continue;
        }
        if (tag[0] == '/') {
            if (!open.empty()) {
                open.pop_back();
            }
            continue;
        }
        const bool empty = tag.back() == '/';
        size_t pos = tag.find_first_of(" \t\r\n/");
        Element element;
        open.push_back(LocalName(tag.substr(0, pos)));
        for (const auto& name : open) {
            element.path += (element.path.empty() ? "" : "/") + name;
        }
        while (pos != std::string::npos && (pos = tag.find('=', pos)) != std::string::npos) {
            size_t nameStart = tag.find_last_of(" \t\r\n", pos) + 1;
            const std::string name = tag.substr(nameStart, pos - nameStart);
            const char quote = tag[pos + 1];
            const size_t close = tag.find(quote, pos + 2);
            element.attributes[LocalName(name)] = tag.substr(pos + 2, close - pos - 2);
            pos = close + 1;
        }
        if (empty) {
            open.pop_back();
        } else {
            const size_t next = xml.find('<', end);
            std::string text = xml.substr(end + 1, next == std::string::npos ? 0 : next - end - 1);
            const size_t first = text.find_first_not_of(" \t\r\n");
            const size_t last = text.find_last_not_of(" \t\r\n");
            element.text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        }
        elements.push_back(element);
    }
    return elements;
}

// The manifest resource (RT_MANIFEST 1) of an executable, read as data.
std::string ManifestOf(const std::wstring& exe) {
    const win32::UniqueModule module(::LoadLibraryExW(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) {
        return {};
    }
    HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    HGLOBAL loaded = found != nullptr ? ::LoadResource(module.get(), found) : nullptr;
    if (loaded == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(::LockResource(loaded)),
                       ::SizeofResource(module.get(), found));
}

std::wstring UpdaterExe() {
    const char* path = std::getenv("TORVIK_UPDATER");
    return path == nullptr ? std::wstring() : FromHostPath(path);
}

bool HasElement(const std::vector<Element>& elements, const std::string& path,
                const std::map<std::string, std::string>& attributes) {
    for (const auto& e : elements) {
        bool all = e.path == path;
        for (const auto& [name, value] : attributes) {
            const auto it = e.attributes.find(name);
            all = all && it != e.attributes.end() && it->second == value;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

TEST(ApplicationManifest, UpdaterCarriesEveryElement) {
    const std::wstring exe = UpdaterExe();
    ASSERT_FALSE(exe.empty()) << "TORVIK_UPDATER is not set";
    const std::string manifest = ManifestOf(exe);
    ASSERT_FALSE(manifest.empty()) << "updater.exe has no RT_MANIFEST 1";
    const std::vector<Element> elements = Elements(manifest);

    const struct {
        const char* what;
        std::string path;
        std::map<std::string, std::string> attributes;
    } required[] = {
        {"runs as invoked, never elevated by its name",
         "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel",
         {{"level", "asInvoker"}, {"uiAccess", "false"}}},
        {"common controls 6 (visual styles), for either build",
         "assembly/dependency/dependentAssembly/assemblyIdentity",
         {{"type", "win32"},
          {"name", "Microsoft.Windows.Common-Controls"},
          {"version", "6.0.0.0"},
          {"processorArchitecture", "*"},
          {"publicKeyToken", "6595b64144ccf1df"}}},
        {"Windows 7",
         "assembly/compatibility/application/supportedOS",
         {{"Id", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}}},
        {"Windows 8",
         "assembly/compatibility/application/supportedOS",
         {{"Id", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"}}},
        {"Windows 8.1",
         "assembly/compatibility/application/supportedOS",
         {{"Id", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"}}},
        {"Windows 10 and 11",
         "assembly/compatibility/application/supportedOS",
         {{"Id", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}}},
        {"the program's own identity, for either build",
         "assembly/assemblyIdentity",
         {{"type", "win32"}, {"processorArchitecture", "*"}}},
    };
    for (const auto& r : required) {
        EXPECT_TRUE(HasElement(elements, r.path, r.attributes)) << r.what << "\n" << manifest;
    }
    // DPI awareness (system-wide): the layouts scale, so Windows must not
    // stretch them a second time.
    int dpiAware = 0;
    for (const auto& e : elements) {
        if (e.path == "assembly/application/windowsSettings/dpiAware") {
            ++dpiAware;
            EXPECT_EQ(e.text, "true") << manifest;
        }
    }
    EXPECT_EQ(dpiAware, 1) << "declares DPI awareness once\n" << manifest;
    // One execution level only: a second one would leave the choice to Windows.
    int levels = 0;
    for (const auto& e : elements) {
        levels += e.path.ends_with("/requestedExecutionLevel") ? 1 : 0;
    }
    EXPECT_EQ(levels, 1);
}

TEST(ApplicationManifest, WindowsAcceptsItAsTheProcessManifest) {
    const std::wstring exe = UpdaterExe();
    ASSERT_FALSE(exe.empty()) << "TORVIK_UPDATER is not set";
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = exe.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE created = ::CreateActCtxW(&context);
    ASSERT_NE(created, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
    ::ReleaseActCtx(created);
}

// win_tests carries the same resources, so its windows are made with the
// controls updater.exe uses: comctl32 comes from the side-by-side assembly
// of Common Controls 6, not from the system folder (version 5). Wine's copy
// there reports version 5 through DllGetVersion, so its place is the proof.
TEST(ApplicationManifest, TheControlsAreVersion6) {
    const HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(comctl, path, MAX_PATH), 0u);
    std::wstring lower = path;
    for (auto& c : lower) {
        c = static_cast<wchar_t>(::towlower(c));
    }
    EXPECT_NE(lower.find(L"\\winsxs\\"), std::wstring::npos) << path;
    EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << path;
}

TEST(ApplicationManifest, ReaderFindsMissingAndNestedElements) {
    const std::string xml = R"(<?xml version="1.0"?><!-- <x/> --><asm:assembly xmlns:asm="u">
        <trustInfo><security><requestedPrivileges>
        <requestedExecutionLevel level='requireAdministrator' uiAccess="false" />
        </requestedPrivileges></security></trustInfo><dependency/>
        <w:dpiAware xmlns:w="v">  true
        </w:dpiAware><empty></empty></asm:assembly>)";
    const auto elements = Elements(xml);
    const std::string level =
        "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel";
    EXPECT_TRUE(HasElement(elements, level, {{"level", "requireAdministrator"}}));
    EXPECT_FALSE(HasElement(elements, level, {{"level", "asInvoker"}}));
    EXPECT_FALSE(HasElement(elements, "assembly/trustInfo/requestedExecutionLevel", {}));
    EXPECT_TRUE(HasElement(elements, "assembly/dependency", {}));
    EXPECT_FALSE(HasElement(elements, "x", {}));
    for (const auto& e : elements) {
        if (e.path == "assembly/dpiAware") {
            EXPECT_EQ(e.text, "true");
        }
        if (e.path == "assembly" || e.path == "assembly/empty") {
            EXPECT_EQ(e.text, "") << e.path;
        }
    }
    EXPECT_TRUE(HasElement(elements, "assembly/dpiAware", {}));
}

} // namespace
} // namespace torvik::wintest
