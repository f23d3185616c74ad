/*
 * Runs the service as a child process on a free loopback port and provides the raw request and
 * reply helpers the benches use. The constructor tries up to five ports through StartOn, which
 * spawns the child with stdout and stderr appended to the log and polls /health until it answers
 * "ok", exits, or 60 s pass. pid_ is -1 whenever no child is held; Stop and Kill both reap the
 * child, so the destructor's Kill does nothing after a Stop that succeeded.
 */
#include "ServiceProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "RawConnection.h"

// The child inherits the bench's own environment.
extern char** environ;

namespace torvik::bench {
namespace {

using namespace std::chrono_literals;

// A port of 127.0.0.1 that nothing listens on now (the service may still
// lose it to another program before it binds: then the next is tried).
int FreePort() {
    // Binding to port 0 lets the kernel choose a port, which getsockname reads back; closing the
    // socket releases it for the service.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof(address);
    const bool bound = bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(sock);
    if (!bound) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    return ntohs(address.sin_port);
}

} // namespace

HttpReply ParseHttpReply(const std::string& bytes) {
    HttpReply reply;
    // The status digits start at offset 9 of "HTTP/1.1 503 ...", giving 503; fewer than 12 bytes
    // cannot hold a status, so the reply stays at 0.
    if (bytes.rfind("HTTP/1.", 0) != 0 || bytes.size() < 12) {
        return reply;
    }
    reply.status = std::atoi(bytes.c_str() + 9);
    const size_t end = bytes.find("\r\n\r\n");
    // Without a blank line the status is kept and the body stays empty.
    if (end != std::string::npos) {
        reply.body = bytes.substr(end + 4);
    }
    return reply;
}

HttpReply Exchange(int port, const std::string& from, const std::string& request,
                   std::chrono::milliseconds within) {
    // A connection that cannot be made surfaces as a runtime_error and becomes a reply with status
    // 0.
    try {
        server::RawConnection connection(port, from);
        if (!connection.Send(request)) {
            // Refused early (busy): its reply may still be there.
            return ParseHttpReply(connection.Receive(100ms));
        }
        return ParseHttpReply(connection.Receive(within));
    } catch (const std::runtime_error&) {
        return {};
    }
}

ServiceProcess::ServiceProcess(const std::filesystem::path& executable,
                               const std::filesystem::path& data, const std::filesystem::path& log,
                               const std::vector<std::string>& extra)
    : executable_(executable), data_(data), log_(log), extra_(extra) {
    // A port taken by another program between FreePort and the child's bind makes the child exit,
    // so StartOn returns false and a new port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOn(FreePort())) {
            return;
        }
    }
    // The log gathers every attempt's output because it is opened for appending.
    std::ifstream text(log_);
    throw std::runtime_error("torvik-service did not start: " +
                             std::string(std::istreambuf_iterator<char>(text), {}));
}

ServiceProcess::~ServiceProcess() {
    Kill();
}

bool ServiceProcess::StartOn(int port) {
    std::vector<std::string> arguments = {
        executable_.string(), "serve",    "--data",
        data_.string(),       "--listen", "127.0.0.1:" + std::to_string(port)};
    arguments.insert(arguments.end(), extra_.begin(), extra_.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // argv points into arguments, which must outlive posix_spawn; the trailing nullptr ends
        // the list.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // stderr is made a copy of the log descriptor, so both streams land in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawn(&pid_, executable_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + executable_.string());
    }
    const std::string health =
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // A service under the sanitizers takes a few seconds to open its data.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG lets the loop notice an exited child without blocking between health probes.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // it ended: the port was taken, or worse (the log says)
            return false;
        }
        const HttpReply reply = Exchange(port, "127.0.0.1", health, 2000ms);
        if (reply.status == 200 && reply.body == "ok") {
            port_ = port;
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    // A child that is alive but still silent after 60 s is killed and reaped before the next port
    // is tried.
    Kill();
    return false;
}

long ServiceProcess::ResidentKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // atol skips the spaces after "VmRSS:" and stops at " kB"; a missing file or line
            // gives -1.
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

int ServiceProcess::Stop(std::chrono::seconds within) {
    if (pid_ < 0) {
        return -1;
    }
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal reports -1, the same as one that had to be killed.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    Kill();
    return -1;
}

void ServiceProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // The blocking waitpid reaps the child, so no zombie is left behind.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace torvik::bench
