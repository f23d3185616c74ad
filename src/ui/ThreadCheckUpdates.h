#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "platform/Sleeper.h"

namespace torvik {

// What the background upgrade check needs. It runs on a thread of its own;
// only handOver reaches the user interface.
struct CheckUpdatesSetup {
    std::wstring upgradeUrl; // UpgradeUrl: the service host + kUpgradeCheckPath
    std::wstring version;    // the running program's version text
    Sleeper& sleeper;
    const std::atomic<bool>& shutdown; // ShutdownSignal
    // An information box without owner; returns when it is closed.
    std::function<void(const std::wstring& text)> showMessage;
    // One GET through the thread's own WinHTTP client: the reply text
    // (ResponseText). Throws on failure.
    std::function<std::wstring(const std::wstring& url)> fetch;
    // Runs TTorvikUpgrade.Execute(true, reply) on the main thread and
    // returns when it has.
    std::function<void(const std::wstring& reply)> handOver;
};

inline constexpr wchar_t kCompilerBuildMessage[] =
    L"The version information of this executable holds a compiler build number (34076) "
    L"instead of the program's build number.";

// TThreadCheckUpdates' run: 5 s after start, one GET (and one more 2 s
// later when the first gave no upgrade reply); hands an offer of a higher
// build to the main thread. Never reports failures and never throws.
void RunCheckUpdates(const CheckUpdatesSetup& setup);

// What Execute does with the window once its check has run.
enum class UpgradeWindowFate { Show, Close, Destroy };
UpgradeWindowFate FateOfUpgradeWindow(int errorCode, bool newVersionFound, bool forceShow);

} // namespace torvik
