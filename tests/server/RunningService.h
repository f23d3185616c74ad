#pragma once
#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "server/CheckService.h"
#include "server/CommunityService.h"
#include "server/HttpService.h"
#include "server/Storage.h"

namespace torvik::server {

// Options for a test whose load comes from one address, as no client's
// does: no limit per client address.
inline ServiceOptions WithoutClientLimits(ServiceOptions options = {}) {
    options.admission.connectionsPerAddress = 100000;
    options.checksPerAddress = 100000;
    options.growth.perAddress = {100000000, 100000000, 100000000};
    return options;
}

// torvik-service's endpoints over a storage, listening on a free port of
// 127.0.0.1 on a thread of their own for as long as the object lives.
// Import the catalogue before: the check reads it when it is made.
class RunningService {
public:
    explicit RunningService(Storage& storage, ServiceOptions options = {})
        : checks_(storage), community_(storage, checks_),
          service_(checks_, community_, storage, options), server_(service_.Admission()) {
        service_.Configure(server_);
        port_ = server_.BindToAnyPort("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("no free port on 127.0.0.1");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~RunningService() {
        server_.Stop();
        thread_.join();
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    int Port() const { return port_; }

private:
    CheckService checks_;
    CommunityService community_;
    HttpService service_;
    AdmittingServer server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace torvik::server
