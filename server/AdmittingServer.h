#pragma once
#include <httplib.h>

#include "server/AddressSlots.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace torvik::server {

// How many of the server's workers one client address may hold, and how
// long a new connection may take to send its first request's headers.
struct AdmissionLimits {
    size_t connectionsPerAddress = 8;
    std::chrono::milliseconds headerTime{5000};
    // Addresses exempt from the count: proxies the operator put in front,
    // which carry many clients over their connections (and bound them
    // per client themselves).
    std::vector<std::string> exempt;
};

// An HTTP server whose connections are admitted before a worker reads them.
//
// The library gives every accepted connection a worker for as long as it
// stays open, and a worker waits for a request's headers as long as bytes
// keep coming. So a few hundred connections from one address that never
// finish their headers held every worker, and nobody else was answered.
// Here a connection past its address's share is answered "error: busy" and
// closed at once, and a connection whose headers do not arrive in time is
// closed, so that one address can hold only a few workers, and those not
// for long.
class AdmittingServer : public httplib::Server {
public:
    explicit AdmittingServer(AdmissionLimits limits);

    // bind_to_port and bind_to_any_port, with room for a burst of new
    // connections: the library listens with a backlog of 5, past which the
    // kernel drops connection attempts and clients retry a second or more
    // later. Only SO_REUSEADDR is set (the library's default also sets
    // SO_REUSEPORT, with which a second service started on a busy port binds
    // as well and takes a share of the first one's connections).
    bool Bind(const std::string& host, int port);
    int BindToAnyPort(const std::string& host);

    // stop(), and also ends the waits for headers at once (the library's
    // stop waits for every worker).
    void Stop();

    // The connections now open from the address (as AddressKey counts).
    size_t OpenFrom(const std::string& address) const;

private:
    bool process_and_close_socket(socket_t sock) override;

    bool ListenWithBacklog();

    AdmissionLimits limits_;
    std::atomic<socket_t> listening_{INVALID_SOCKET};
    std::atomic<bool> stopping_{false};
    AddressSlots open_; // the connections served now
};

} // namespace torvik::server
