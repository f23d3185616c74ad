#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/VersionInfo.h"

namespace torvik {

// Where the embedded browser control reads, per executable file name, the
// Internet Explorer version it should behave as.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// 7000 (kind 0), 8000 (kind 1) or 9999 (kind 2, the newest engine).
enum class BrowserEmulationKind { IE7 = 0, IE8 = 1, IE9AndLater = 2 };
uint32_t BrowserEmulationValue(BrowserEmulationKind kind);
// The mode for an installed Internet Explorer: IE8 mode for version 8, the
// newest for a later one, none for older ones.
std::optional<BrowserEmulationKind> EmulationKindFor(int internetExplorerMajor);

// The number before the first "." of a file version text; -1 when there is
// no "." or that is not an integer.
int MajorVersionOf(const std::wstring& fileVersion);

// The major version of the installed Internet Explorer: "FileVersion" of
// ieframe.dll in the system folder, of shdocvw.dll there when ieframe.dll
// is missing; -1 when it cannot be read.
int InternetExplorerMajorVersion(const FileSystem& fs, const ShellFolders& shell,
                                 const VersionInfo& info);

// The emulation value the program's embedded pages need.
class BrowserEmulation {
public:
    struct Services {
        UserRegistry& registry;
        Dialogs& dialogs;
        Processes& processes;
    };
    explicit BrowserEmulation(Services services) : s_(services) {}

    // Writes the value of kind for exeName (empty: the running executable's
    // file name) unless it is stored already. After a write, unless silent,
    // tells the user that the program restarts and ends the process with
    // exit code 0: the browser control reads the value only when it starts.
    void SetBrowserEmulation(BrowserEmulationKind kind, std::wstring exeName, bool silent);

    // The main window's first step: Internet Explorer 8 gets IE8 mode, a
    // newer one the newest mode, anything else nothing. Failures (file,
    // version, registry) are swallowed; the process end of a write is not.
    void CheckBrowserEmulation(int internetExplorerMajor);

    // What an installation does for the copy it made: the same choice for
    // exeName, written silently, so that the copy's first start finds it.
    void PresetBrowserEmulation(int internetExplorerMajor, const std::wstring& exeName);

private:
    Services s_;
};

} // namespace torvik
