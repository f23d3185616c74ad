#pragma once
#include "service/IEHttp.h"
#include "ui/UpgradeFlow.h"

namespace torvik {

// The upgrade window's requests through its own TIEHttp component: time-out
// 90 s, no timer, non-blocking mode (the window keeps handling messages),
// GET without multipart.
class IEHttpUpgrade : public UpgradeHttp {
public:
    explicit IEHttpUpgrade(TIEHttp::Services services);

    bool IsOnline() override { return http_.CheckIEOnline(); }
    std::vector<std::wstring> Get(const std::wstring& url) override;
    std::optional<std::string>
    Download(const std::wstring& url, uint32_t maxBytes,
             const std::function<void(uint32_t read, uint32_t total)>& progress) override;
    bool Canceled() const override { return http_.Canceled(); }
    bool Busy() const override { return http_.WorkingStatus() == 1; }
    void Stop() override { http_.StopRequest(true); }
    // See TIEHttp::ReleaseUnfinishedWorkers.
    void ReleaseUnfinishedWorkers() { http_.ReleaseUnfinishedWorkers(); }

private:
    TIEHttp http_;
};

} // namespace torvik
