#include "server/AdmittingServer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/ClientAddress.h"
#include "server/ReplyText.h"

// The library's own handling of an accepted connection. httplib::Server
// declares it private, which lets a subclass override it but not call it;
// the compiled library exports it, so it is bound by its symbol here. A
// library without it fails to link rather than to serve.
bool LibraryProcessAndCloseSocket(httplib::Server* server, socket_t sock) __asm__(
    "_ZN7httplib6Server24process_and_close_socketEi");

namespace torvik::server {
namespace {

std::string PeerAddress(socket_t sock) {
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return "";
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof(text));
    } else if (peer.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof(text));
    }
    return text;
}

// Waits until the connection holds a whole header block, without taking it
// from the socket: the library reads it after. A block larger than what can
// be looked at counts as arrived (the library refuses it by its own limits).
// Gives up when the server stops.
bool HeadersArrive(const std::atomic<bool>& stopping, socket_t sock,
                   std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::array<char, 16 * 1024> peeked;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stopping) {
            return false;
        }
        pollfd wait{sock, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = recv(sock, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
        if (got == 0) {
            return false; // closed before a request
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return false;
        }
        const std::string_view bytes(peeked.data(), static_cast<size_t>(got));
        if (bytes.find("\r\n\r\n") != std::string_view::npos ||
            bytes.find("\n\n") != std::string_view::npos ||
            static_cast<size_t>(got) == peeked.size()) {
            return true;
        }
        // Part of the headers is here: wait for more without spinning on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RefuseBusy(socket_t sock) {
    static const std::string kBody = ErrorReply("busy: too many connections from your address");
    static const std::string kReply = "HTTP/1.1 503 Service Unavailable\r\n"
                                      "Content-Type: text/plain; charset=utf-8\r\n"
                                      "Connection: close\r\n"
                                      "Content-Length: " +
                                      std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
    (void)send(sock, kReply.data(), kReply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void CloseConnection(socket_t sock) {
    shutdown(sock, SHUT_RDWR);
    close(sock);
}

} // namespace

AdmittingServer::AdmittingServer(AdmissionLimits limits)
    : limits_(std::move(limits)), open_(limits_.connectionsPerAddress) {
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listening_ = sock;
    });
}

void AdmittingServer::Stop() {
    stopping_ = true;
    stop();
}

bool AdmittingServer::ListenWithBacklog() {
    // Linux takes a second listen() on a listening socket as a new backlog.
    return ::listen(listening_, SOMAXCONN) == 0;
}

bool AdmittingServer::Bind(const std::string& host, int port) {
    return bind_to_port(host, port) && ListenWithBacklog();
}

int AdmittingServer::BindToAnyPort(const std::string& host) {
    const int port = bind_to_any_port(host);
    return port > 0 && ListenWithBacklog() ? port : -1;
}

size_t AdmittingServer::OpenFrom(const std::string& address) const {
    return open_.Held(address);
}

bool AdmittingServer::process_and_close_socket(socket_t sock) {
    const std::string address = PeerAddress(sock);
    const bool exempt =
        std::find(limits_.exempt.begin(), limits_.exempt.end(), address) != limits_.exempt.end();
    std::optional<AddressSlots::Slot> admitted;
    if (!exempt && !admitted.emplace(open_, address)) {
        RefuseBusy(sock);
        CloseConnection(sock);
        return false;
    }
    if (!HeadersArrive(stopping_, sock, limits_.headerTime)) {
        CloseConnection(sock);
        return false;
    }
    return LibraryProcessAndCloseSocket(this, sock);
}

} // namespace torvik::server
