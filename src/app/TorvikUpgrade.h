#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/UpgradeWindow.h"
#include "inventory/AppFolders.h"
#include "platform/AnsiCodePage.h"
#include "platform/InternetApi.h"
#include "platform/win32/Cng.h"
#include "ui/IEHttpUpgrade.h"

namespace torvik::app {

// The self-upgrade component of the main window: the check on demand in a
// "Live Update" window, and the background check shortly after start.
class TTorvikUpgrade {
public:
    // The main window's message that carries the background check's offer
    // (lParam: the reply text); sent, so the check waits for its handling.
    static constexpr UINT kWmUpgradeOffer = WM_APP + 20;

    struct Services {
        FileSystem& fs;
        const AppFolders& folders;
        const AnsiCodePage& ansi;
        std::function<void()> processMessages; // while a request of the window runs
        // Starts a file through the shell (file, parameters, working folder).
        std::function<void(const std::wstring&, const std::wstring&, const std::wstring&)>
            shellExecute;
        std::function<void()> exitProgram;
        std::wstring version;    // of the running executable
        std::wstring markerPath; // the temp-installer marker
    };

    explicit TTorvikUpgrade(Services services);
    // A download stopped by closing may still wait in WinInet: its worker
    // is let go, so that the program ends with its windows.
    ~TTorvikUpgrade();
    TTorvikUpgrade(const TTorvikUpgrade&) = delete;
    TTorvikUpgrade& operator=(const TTorvikUpgrade&) = delete;

    std::wstring UpgradeUrl;  // the service host + "CheckUpdates.aspx?app=torvik_updater"
    std::wstring WindowTitle; // the program's name for the window's title line
    bool NewVersionFound = false;

    // Runs a check in a new window owned by parent. A reply fetched before
    // is used instead of a request. While the earlier window's own code runs
    // (a request, a message box of it), that window comes to the front
    // instead: it cannot be replaced under that code.
    void Execute(HWND parent, bool forceShow, const std::wstring& responseStr);
    // The main window closes: the window's running request stops, so that
    // its wait loop returns and the program can end.
    void Close();
    // Starts the background check (not under a debugger); its offer comes
    // to mainWindow as kWmUpgradeOffer.
    void Loaded(HWND mainWindow);

private:
    Services services_;
    ThreadSleeper sleeper_;
    // The publisher's public key, compiled in (cmake/UpgradeKey.cmake).
    win32::CngSignatureVerifier verifier_;
    // Declared before the window, which uses it.
    std::unique_ptr<IEHttpUpgrade> http_;
    std::unique_ptr<UpgradeWindow> window_;
};

} // namespace torvik::app
