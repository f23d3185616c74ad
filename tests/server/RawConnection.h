#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace torvik::server {

// A TCP connection to a port of 127.0.0.1 from a chosen loopback address
// (any of 127.0.0.0/8 works without setup), written and read byte by byte
// as a test wants: a client that never finishes its headers, or one from
// another address than the rest.
class RawConnection {
public:
    RawConnection(int port, const std::string& from = "127.0.0.1")
        : sock_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (sock_ < 0) {
            throw std::runtime_error("no socket");
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        if (bind(sock_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            connect(sock_, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
            close(sock_);
            throw std::runtime_error("cannot connect from " + from);
        }
    }
    ~RawConnection() { close(sock_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes) {
        return send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the peer closes or within passes without a byte.
    std::string Receive(std::chrono::milliseconds within) {
        std::string got;
        char buffer[4096];
        for (;;) {
            pollfd wait{sock_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(within.count())) <= 0) {
                return got;
            }
            const ssize_t n = recv(sock_, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                closed_ = true;
                return got;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    // Whether the peer closed the connection (seen by Receive).
    bool Closed() const { return closed_; }

private:
    int sock_;
    bool closed_ = false;
};

} // namespace torvik::server
