/*
 * Runs the background upgrade check on its own thread. After a start delay it fetches the upgrade
 * address, and fetches it once more after a pause when the first answer is not an upgrade reply. A
 * reply that offers a higher build than the running one goes to the main thread through handOver.
 * The shutdown flag is read after the first sleep and again before the hand-over, and every
 * exception ends the run silently. FateOfUpgradeWindow turns the window's error code and flags
 * into what Execute does with it.
 */
#include "ui/ThreadCheckUpdates.h"

#include "common/Text.h"
#include "support/UpgradeReply.h"

namespace torvik {
namespace {

constexpr std::chrono::milliseconds kStartDelay{5000};
constexpr std::chrono::milliseconds kRetryPause{2000};

std::wstring FetchIgnoringFailure(const CheckUpdatesSetup& setup, const std::wstring& url,
                                  std::wstring previous) {
    try {
        return setup.fetch(url);
    } catch (...) {
        return previous; // the client's text stays what it was
    }
}

} // namespace

void RunCheckUpdates(const CheckUpdatesSetup& setup) {
    try {
        setup.sleeper.Sleep(kStartDelay);
        if (setup.shutdown.load()) {
            return;
        }
        if (setup.version.find(L"34076") != std::wstring::npos) {
            setup.showMessage(kCompilerBuildMessage);
        }
        const std::wstring url = setup.upgradeUrl + L"&build=" + setup.version;
        std::wstring reply = FetchIgnoringFailure(setup, url, L"");
        if (!IsUpgradeReply(reply)) {
            setup.sleeper.Sleep(kRetryPause);
            // The first reply is passed as the fallback, so a failed second fetch leaves the first
            // reply in place.
            reply = FetchIgnoringFailure(setup, url, reply);
        }
        if (!IsUpgradeReply(reply) || setup.shutdown.load()) {
            return;
        }
        const int32_t offered = BuildNumberOf(ReadUpgradeReply(TextToLines(reply)).latestVersion);
        if (BuildNumberOf(setup.version) < offered) {
            setup.handOver(reply);
        }
    } catch (...) {
        // The background check never reports anything.
    }
}

UpgradeWindowFate FateOfUpgradeWindow(int errorCode, bool newVersionFound, bool forceShow) {
    // Any positive error code wins over both flags: errorCode 2 with forceShow true still gives
    // Destroy, while with errorCode 0 forceShow alone gives Show.
    if (errorCode >= 1) {
        return UpgradeWindowFate::Destroy;
    }
    return forceShow || newVersionFound ? UpgradeWindowFate::Show : UpgradeWindowFate::Close;
}

} // namespace torvik
