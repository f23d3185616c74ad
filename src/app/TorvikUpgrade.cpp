#include "app/TorvikUpgrade.h"

#include <cassert>
#include <thread>

#include "app/UserNumberSeparators.h"
#include "common/ProcessFlags.h"
#include "common/WorkerThreads.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32InternetApi.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WinHttp.h"
#include "protocol/EcdsaP256.h"
#include "support/WinHttpX.h"
#include "ui/ThreadCheckUpdates.h"
#include "upgrade_public_key.h"

namespace torvik::app {
namespace {

// TThreadCheckUpdates: runs once, owns everything it uses and ends by
// itself; the main window is reached only through the sent offer, which
// fails harmlessly once that window is gone.
void StartCheckUpdatesThread(std::wstring upgradeUrl, std::wstring version, HWND mainWindow) {
    std::thread([upgradeUrl = std::move(upgradeUrl), version = std::move(version), mainWindow] {
        const WorkerThreadName name(L"TThreadCheckUpdates");
        win32::Win32WinHttpTransport transport;
        win32::Win32AnsiCodePage ansi;
        win32::Win32FileSystem files;
        TWinHttpX client(transport, ansi, files);
        ThreadSleeper sleeper;
        RunCheckUpdates({upgradeUrl, version, sleeper, ShutdownSignal,
                         [](const std::wstring& text) {
                             ::MessageBoxW(nullptr, text.c_str(), L"",
                                           MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
                         },
                         [&client](const std::wstring& url) {
                             client.ExecuteUrl(url);
                             return client.ResponseText();
                         },
                         [mainWindow](const std::wstring& reply) {
                             ::SendMessageW(mainWindow, TTorvikUpgrade::kWmUpgradeOffer, 0,
                                            reinterpret_cast<LPARAM>(&reply));
                         }});
    }).detach();
}

// The WinInet calls of the window's requests. Never destroyed: a stopped
// request's worker may still be in a call when the program ends.
InternetApi& WindowInternetApi() {
    static InternetApi* const api = new win32::Win32InternetApi;
    return *api;
}

// The key the build was configured with; the configuration checked its
// form, and a key that still does not read verifies nothing.
P256PublicKey PublisherKey() {
    return P256PublicKeyFromBytes(
               std::string_view(reinterpret_cast<const char*>(kUpgradePublicKeyFile),
                                sizeof kUpgradePublicKeyFile))
        .value_or(P256PublicKey{});
}

} // namespace

TTorvikUpgrade::TTorvikUpgrade(Services services)
    : services_(std::move(services)), verifier_(PublisherKey()) {}

TTorvikUpgrade::~TTorvikUpgrade() {
    if (http_) {
        http_->ReleaseUnfinishedWorkers();
    }
}

void TTorvikUpgrade::Execute(HWND parent, bool forceShow, const std::wstring& responseStr) {
    assert(!UpgradeUrl.empty());
    if (window_ && (window_->Running() || (http_ && http_->Busy()))) {
        // The window's code (a request's wait loop, a message box) is below
        // us on this thread.
        if (window_->Exists()) {
            ::ShowWindow(window_->Handle(), SW_SHOW);
            ::SetForegroundWindow(window_->Handle());
        }
        return;
    }
    NewVersionFound = false;
    window_.reset();
    http_ = std::make_unique<IEHttpUpgrade>(TIEHttp::Services{
        WindowInternetApi(), services_.ansi, nullptr, nullptr, services_.processMessages});
    UpgradeServices services{
        *http_,
        sleeper_,
        services_.fs,
        [this](const std::wstring& name) { return services_.folders.InTemp(name); },
        services_.shellExecute,
        services_.exitProgram,
        verifier_};
    UpgradeSetup setup{UpgradeUrl,           WindowTitle,           forceShow,
                       responseStr,          services_.version,     services_.folders.AppExePath(),
                       services_.markerPath, UserNumberSeparators()};
    window_ = std::make_unique<UpgradeWindow>(std::move(services), std::move(setup));
    if (!window_->Create(parent)) {
        return; // the check reported its failure and closed the window
    }
    UpgradeFlow& flow = window_->Flow();
    switch (FateOfUpgradeWindow(flow.ErrorCode(), flow.NewVersionFound(), forceShow)) {
    case UpgradeWindowFate::Show:
        NewVersionFound = flow.NewVersionFound();
        window_->Present();
        break;
    case UpgradeWindowFate::Close:
    case UpgradeWindowFate::Destroy:
        NewVersionFound = flow.NewVersionFound();
        ::DestroyWindow(window_->Handle());
        break;
    }
}

void TTorvikUpgrade::Close() {
    if (http_ && http_->Busy()) {
        http_->Stop();
    }
}

void TTorvikUpgrade::Loaded(HWND mainWindow) {
    if (::IsDebuggerPresent()) {
        return;
    }
    StartCheckUpdatesThread(UpgradeUrl, services_.version, mainWindow);
}

} // namespace torvik::app
