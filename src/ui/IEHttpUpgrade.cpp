/*
 * Adapts one TIEHttp component to the upgrade flow. The constructor fixes the component's settings
 * once; Get reads a reply as lines, and Download reads a body of at most maxBytes while reporting
 * its progress.
 */
#include "ui/IEHttpUpgrade.h"

#include "common/Error.h"
#include "common/ScopeExit.h"

namespace torvik {

IEHttpUpgrade::IEHttpUpgrade(TIEHttp::Services services) : http_(std::move(services)) {
    http_.Timeout = 90;
    http_.TimerIntervalSeconds = 0;
    http_.BlockingMode = false;
    http_.SetRequestMethod(L"GET");
    http_.SetMultipartPOST(false);
}

std::vector<std::wstring> IEHttpUpgrade::Get(const std::wstring& url) {
    http_.OnPacketRead = nullptr;
    http_.ExecuteUrl(url);
    return http_.ResultSl;
}

std::optional<std::string>
IEHttpUpgrade::Download(const std::wstring& url, uint32_t maxBytes,
                        const std::function<void(uint32_t read, uint32_t total)>& progress) {
    // The handler holds progress by reference; the ScopeExit below removes it and the size cap on
    // every way out of this call.
    http_.OnPacketRead = [&progress](TIEHttp& http) {
        progress(http.BytesReadTotal(), http.ContentSize());
    };
    http_.MaxBodyBytes = maxBytes;
    const ScopeExit detach([this] {
        http_.OnPacketRead = nullptr;
        http_.MaxBodyBytes.reset();
    });
    http_.BlockingMode = false;
    http_.AllowCompression = false;
    try {
        http_.ExecuteUrl(url);
    } catch (const TorvikError&) {
        // A cancelled request gives no body instead of an error, whether or not ExecuteUrl threw.
        if (http_.Canceled()) {
            return std::nullopt;
        }
        throw;
    }
    if (http_.Canceled()) {
        return std::nullopt;
    }
    return http_.ResultMs;
}

} // namespace torvik
