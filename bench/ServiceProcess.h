#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace torvik::bench {

// A status line and body read from a connection that the service closed.
struct HttpReply {
    int status = 0; // 0: no reply
    std::string body;
};
HttpReply ParseHttpReply(const std::string& bytes);

// One request on a fresh connection from a chosen loopback address to the
// service, read until the service closes it (the request asks it to).
HttpReply Exchange(int port, const std::string& from, const std::string& request,
                   std::chrono::milliseconds within);

// A "torvik-service serve" process of its own on a free port of 127.0.0.1,
// with its default limits and the extra arguments given; its output goes to
// log. Started when made (throws when it does not answer /health in time);
// killed when destroyed unless Stop ended it.
class ServiceProcess {
public:
    ServiceProcess(const std::filesystem::path& executable, const std::filesystem::path& data,
                   const std::filesystem::path& log, const std::vector<std::string>& extra = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int Port() const { return port_; }
    // The process's resident memory (VmRSS of /proc/PID/status), in KB.
    long ResidentKb() const;
    // SIGTERM, then waits: the exit status, or -1 when it had to be killed.
    int Stop(std::chrono::seconds within);

private:
    bool StartOn(int port);
    void Kill();

    std::filesystem::path executable_, data_, log_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace torvik::bench
