#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvik::bench {

// An attacker's first checks: each under an installation id never seen,
// with programs no one has, each with details of detailsBytes (up to what
// the service reads of a details field).
class FloodChecks {
public:
    FloodChecks(int programs, size_t detailsBytes);

    // The request of a first check of installation with the program list
    // made by Lines(list) and compressed (Compress).
    std::string Request(const std::string& installation, const std::string& compressed) const;
    std::string Lines(int list) const;
    static std::string Compress(const std::string& lines);
    static std::string Installation(int n);
    int Programs() const { return programs_; }

private:
    int programs_;
    size_t detailsBytes_;
};

// What came back to one kind of abuse.
struct Tally {
    std::atomic<long> sent{0};
    std::atomic<long> results{0}; // a check's reply: recorded
    std::atomic<long> refused{0}; // "error: ..." in a 200 reply, or 411 to a chunked body
    std::atomic<long> busy{0};    // 503: past the address's share of workers
    std::atomic<long> other{0};   // anything else, or no reply
};

// Whether a reply is a check's reply, which the service sends only for a
// check it recorded.
bool IsCheckReply(int status, const std::string& body);

struct AbuseLimits {
    long floodRequests = 20000;  // at most, over the flood's connections
    int floodConnections = 4;    // requests at once
    int slowConnections = 300;   // held open at once, never finishing their headers
    long slowOpenings = 20000;   // at most, with the reopened ones
    long chunkedRequests = 2000; // at most
    std::chrono::seconds time{60};
};

// The flood, the slow connections and the chunked bodies at once, each on
// threads of its own, from the addresses given, until Stop or its limits.
class Abuse {
public:
    Abuse(int port, const FloodChecks& flood, std::vector<std::string> floodLists,
          AbuseLimits limits, std::string floodFrom, std::string slowFrom, std::string chunkedFrom);
    ~Abuse();
    Abuse(const Abuse&) = delete;
    Abuse& operator=(const Abuse&) = delete;

    void Stop();

    Tally flood, slow, chunked;
    // The installations of the flood's checks that were answered with results.
    std::vector<std::string> Acknowledged();

private:
    bool Going() const;
    void Flood(int connection);
    void HoldSlow();
    void SendChunked();

    int port_;
    const FloodChecks& checks_;
    std::vector<std::string> lists_; // compressed
    AbuseLimits limits_;
    std::string floodFrom_, slowFrom_, chunkedFrom_;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    std::atomic<int> nextInstallation_{0};
    std::mutex mutex_;
    std::vector<std::string> acknowledged_;
    std::vector<std::thread> threads_;
};

} // namespace torvik::bench
