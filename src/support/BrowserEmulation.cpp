/*
 * Chooses and stores the registry value that makes the embedded browser control behave as a given
 * Internet Explorer version. The installed version comes from a system library's file version.
 * EmulationKindFor maps its major number to a kind. SetBrowserEmulation writes that kind's value
 * under the executable's name through the injected registry, dialogs and processes. After a write
 * that is not silent, it ends the process.
 */
#include "support/BrowserEmulation.h"

#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/ExeDetails.h"

namespace torvik {

uint32_t BrowserEmulationValue(BrowserEmulationKind kind) {
    switch (kind) {
    case BrowserEmulationKind::IE7:
        return 7000;
    case BrowserEmulationKind::IE8:
        return 8000;
    // IE9AndLater breaks out of the switch to the final return, which also covers any value
    // outside the enumeration.
    case BrowserEmulationKind::IE9AndLater:
        break;
    }
    return 9999;
}

std::optional<BrowserEmulationKind> EmulationKindFor(int internetExplorerMajor) {
    if (internetExplorerMajor == 8) {
        return BrowserEmulationKind::IE8;
    }
    // Versions below 8, including -1 for an unreadable version, give no kind, so the callers write
    // nothing.
    if (internetExplorerMajor > 8) {
        return BrowserEmulationKind::IE9AndLater;
    }
    return std::nullopt;
}

int MajorVersionOf(const std::wstring& fileVersion) {
    const size_t dot = fileVersion.find(L'.');
    if (dot == std::wstring::npos) {
        return -1;
    }
    // For "11.0.9600.16428" the text before the first dot is "11", which gives 11; an empty
    // version text has no dot and gives -1.
    return ParseDecimal(fileVersion.substr(0, dot)).value_or(-1);
}

int InternetExplorerMajorVersion(const FileSystem& fs, const ShellFolders& shell,
                                 const VersionInfo& info) {
    const std::wstring system = shell.SpecialFolderPath(Csidl::System);
    if (system.empty()) {
        return -1;
    }
    std::wstring library = MakeFn(system, L"ieframe.dll");
    // Falls back to shdocvw.dll when ieframe.dll is absent; whichever is read, an empty version
    // text ends as -1 in MajorVersionOf.
    if (!fs.FileExists(library)) {
        library = MakeFn(system, L"shdocvw.dll");
    }
    return MajorVersionOf(Trim(GetEXEFileInformation(info, library, L"FileVersion")));
}

void BrowserEmulation::SetBrowserEmulation(BrowserEmulationKind kind, std::wstring exeName,
                                           bool silent) {
    if (exeName.empty()) {
        exeName = ExtractFileName(s_.processes.ExecutablePath());
    }
    const uint32_t value = BrowserEmulationValue(kind);
    // A missing value reads as 0, which equals none of 7000, 8000 or 9999, so the first run always
    // writes.
    if (s_.registry.ReadDword(kBrowserEmulationKey, exeName).value_or(0) == value) {
        return;
    }
    if (!s_.registry.WriteDword(kBrowserEmulationKey, exeName, value)) {
        // Nothing changed, so a restart would only find the same state.
        return;
    }
    // A silent write, used for a copy the installation made, skips the message and the exit, so
    // the running program continues.
    if (!silent) {
        s_.dialogs.ShowPlainDialog(L"Program needs to restart to complete browser configuration");
        s_.processes.ExitProcess(0);
    }
}

void BrowserEmulation::CheckBrowserEmulation(int internetExplorerMajor) {
    const auto kind = EmulationKindFor(internetExplorerMajor);
    if (!kind) {
        return;
    }
    try {
        SetBrowserEmulation(*kind, L"", false);
    } catch (const std::exception&) {
        // The program goes on without the setting.
    }
}

void BrowserEmulation::PresetBrowserEmulation(int internetExplorerMajor,
                                              const std::wstring& exeName) {
    if (const auto kind = EmulationKindFor(internetExplorerMajor)) {
        SetBrowserEmulation(*kind, exeName, true);
    }
}

} // namespace torvik
