// The service's HTTP side reads requests from anyone: the request line,
// the headers, URL-encoded and multipart bodies, and the form fields its
// handlers take from them. Each input is the bytes a connection brings, fed
// to the real server (the HTTP library's request parsing, the routes, the
// handlers) through an in-memory stream: nothing touches the network.
// Whatever they hold, the server answers each request with a status line,
// and a reply of "versionchecker.aspx" is one the client's screening reads.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RecycledWorld.h"
#include "ServiceReplyCheck.h"
#include "server/CheckService.h"
#include "server/CommunityService.h"
#include "server/HttpService.h"
#include "server/SqlStorage.h"

namespace {

using namespace torvik::server;

// A connection's bytes in, the server's bytes out.
class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view in) : in_(in) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size());
        std::memcpy(ptr, in_.data(), n);
        in_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 50000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 1245;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    bool Drained() const { return in_.empty(); }
    std::string_view Rest() const { return in_; }
    std::string TakeOutput() { return std::exchange(out_, {}); }

private:
    std::string_view in_;
    std::string out_;
};

// The library's own entry for one request read from a stream.
class StreamServer : public httplib::Server {
public:
    bool Process(httplib::Stream& stream, bool& closed) {
        return process_request(stream, false, closed, nullptr);
    }
};

ServiceOptions FuzzOptions() {
    ServiceOptions options;
    options.passwordCost = PasswordCost::Minimum();
    options.clock = [] { return std::chrono::steady_clock::time_point{}; };
    options.maxBodyBytes = 64 * 1024;
    options.maxInflatedBytes = 256 * 1024;
    return options;
}

struct World {
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    CheckService checks{*storage};
    CommunityService community{*storage, checks};
    HttpService service{checks, community, *storage, FuzzOptions()};
    StreamServer server;
    World() { service.Configure(server); }
};

void ExpectAnswered(const std::string& out, bool versionChecker) {
    // "HTTP/1.1 200 OK\r\n", headers, a blank line, the body.
    if (out.size() < 17 || out.compare(0, 9, "HTTP/1.1 ") != 0 || out[12] != ' ' ||
        out.find_first_not_of("0123456789", 9) != 12) {
        std::abort();
    }
    const size_t bodyAt = out.find("\r\n\r\n");
    if (bodyAt == std::string::npos) {
        std::abort();
    }
    if (versionChecker && out.compare(9, 3, "200") == 0) {
        torvik::fuzz::ExpectSafeReply(out.substr(bodyAt + 4), {"[community_notes]",
                                                               "[product_url]",
                                                               "[download_url]",
                                                               "[filehippo_url]",
                                                               "[filehippo_version]",
                                                               "[program_id_enc]",
                                                               "[new_versions]",
                                                               "[popularity]",
                                                               "[reply]",
                                                               "[search_result]",
                                                               "[results]",
                                                               "[latest_comments]",
                                                               "[latest_updates]",
                                                               "[latest_urls]",
                                                               "[programs_missing_url]",
                                                               "[hippo_right]",
                                                               "[hippo_left]",
                                                               "[login]",
                                                               "[register]",
                                                               "[result]",
                                                               "[recheck_str]",
                                                               "[community_results]",
                                                               "[total_points]"});
    }
}

// Whether the request that begins here is a POST to "versionchecker.aspx".
bool ToVersionChecker(std::string_view request) {
    std::string line(request.substr(0, request.find('\n')));
    for (char& c : line) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    }
    return line.rfind("post ", 0) == 0 && line.find("versionchecker.aspx") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = torvik::fuzz::RecycledWorld<World, 64>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    MemoryStream stream(input);
    // A keep-alive connection may bring several requests.
    for (int request = 0; request < 4 && !stream.Drained(); ++request) {
        const bool versionChecker = ToVersionChecker(stream.Rest());
        bool closed = false;
        world.server.Process(stream, closed);
        const std::string out = stream.TakeOutput();
        if (!out.empty()) {
            ExpectAnswered(out, versionChecker);
        }
        if (closed) {
            break;
        }
    }
    return 0;
}
