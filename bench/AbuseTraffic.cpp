/*
 * Drives three kinds of abusive traffic at the service over loopback and tallies how it answers
 * each. FloodChecks builds multipart first-check requests whose zlib-compressed program lists hold
 * many made-up programs with padded details. Abuse runs those checks on several threads from one
 * address. At the same time one thread holds connections whose headers never end and another
 * streams chunked bodies that never finish. Every thread stops at the shared deadline or once Stop
 * sets stop_; each kind counts replies in its own Tally, and the installations answered with check
 * replies are gathered under mutex_.
 */
#include "AbuseTraffic.h"

#include <cstdio>
#include <memory>

#include "RawConnection.h"
#include "ServiceProcess.h"
#include "platform/AnsiCodePage.h"
#include "protocol/Compression.h"
#include "protocol/Multipart.h"

namespace torvik::bench {
namespace {

using namespace std::chrono_literals;

// Connection: close asks the service to close after replying, which is how Exchange knows the
// whole reply has arrived.
std::string PostRequest(const std::string& contentType, const std::string& body) {
    return "POST /versionchecker.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// A check reply is tested first, so a 200 whose body starts with "error: " counts as refused only
// when it is not a check reply; status 0 (no reply at all) falls through to other.
void Count(Tally& tally, const HttpReply& reply) {
    if (IsCheckReply(reply.status, reply.body)) {
        ++tally.results;
    } else if (reply.status == 503) {
        ++tally.busy;
    } else if ((reply.status == 200 && reply.body.rfind("error: ", 0) == 0) ||
               reply.status == 411) {
        ++tally.refused;
    } else {
        ++tally.other;
    }
}

} // namespace

// Both the leading section and a later section marker must be present, so a 200 carrying "error:
// ..." is not taken for a recorded check.
bool IsCheckReply(int status, const std::string& body) {
    return status == 200 && body.rfind("[recheck_str]\r\n", 0) == 0 &&
           body.find("\r\n[total_points]\r\n") != std::string::npos;
}

FloodChecks::FloodChecks(int programs, size_t detailsBytes)
    : programs_(programs), detailsBytes_(detailsBytes) {}

std::string FloodChecks::Installation(int n) {
    char id[64];
    // %06d pads to six digits, e.g. n=42 gives "...FLOOD000042_..."; larger n widens the field, so
    // Abuse's ids from 1'000'000 differ from the ones main numbers from 0, and the widest int
    // still fits in 64 bytes.
    std::snprintf(id, sizeof id, "user_FLOODFLOODFLOOD%06d_2026-12-14 00:00:00.000", n);
    return id;
}

std::string FloodChecks::Lines(int list) const {
    // Details any executable could have, padded to the size asked: unique
    // by file name and version, as the service keeps them.
    const std::string padding(detailsBytes_, 'x');
    std::string lines;
    // The estimate of about 160 bytes of fixed text per line avoids regrowing the string for lists
    // of thousands of lines.
    lines.reserve(static_cast<size_t>(programs_) * (detailsBytes_ + 160));
    for (int i = 0; i < programs_; ++i) {
        // "list-i" makes every name unique across lists, e.g. list 3, program 7 gives "3-7".
        const std::string n = std::to_string(list) + "-" + std::to_string(i);
        std::string details = "[CompanyName]Flood " + n + "<br>[Comments]" + padding;
        // Cuts prefix plus padding to exactly detailsBytes_; a size smaller than the prefix cuts
        // the prefix as well, and 0 leaves the details empty.
        details.resize(detailsBytes_);
        lines += "Flood Program " + n + "|\\Flood\\" + n + "|flood" + n +
                 ".exe|1.0.0 build:1|00001.00000.00000.00001|1|0|0|1|2026-12-01 10:00:00|" +
                 std::to_string(100000 + i) + "|" + details + "\r\n";
    }
    return lines;
}

std::string FloodChecks::Compress(const std::string& lines) {
    return ZlibCompressByteString(lines);
}

std::string FloodChecks::Request(const std::string& installation,
                                 const std::string& compressed) const {
    MultipartFields fields;
    fields.AddText(L"build", L"67");
    // The id is widened byte by byte, which keeps its ASCII characters unchanged.
    fields.AddText(L"header", std::wstring(installation.begin(), installation.end()) +
                                  L"#Windows NT 10.00.19045#10#0#19045");
    fields.AddText(L"mode", L"check_for_updates");
    fields.AddBinary(L"programs_list_zlib_UTF8_nouu", L"", compressed);
    const std::wstring type = kMultipartContentType;
    // The content type is narrowed character by character, and the body is encoded with the
    // Latin-1 code page.
    return PostRequest(std::string(type.begin(), type.end()),
                       BuildMultipartBody(fields, Latin1CodePage()));
}

Abuse::Abuse(int port, const FloodChecks& flood, std::vector<std::string> floodLists,
             AbuseLimits limits, std::string floodFrom, std::string slowFrom,
             std::string chunkedFrom)
    : port_(port), checks_(flood), lists_(std::move(floodLists)), limits_(limits),
      floodFrom_(std::move(floodFrom)), slowFrom_(std::move(slowFrom)),
      chunkedFrom_(std::move(chunkedFrom)),
      deadline_(std::chrono::steady_clock::now() + limits.time), nextInstallation_(1'000'000) {
    // The flood first, so that its connections are among those admitted.
    for (int i = 0; i < limits_.floodConnections; ++i) {
        // Each lambda captures this, so the object must stay where it is while threads run;
        // copying is deleted for that reason.
        threads_.emplace_back([this, i] { Flood(i); });
    }
    // Gives the flood's connections a head start before the slow and chunked threads begin.
    std::this_thread::sleep_for(200ms);
    threads_.emplace_back([this] { HoldSlow(); });
    threads_.emplace_back([this] { SendChunked(); });
}

Abuse::~Abuse() {
    // Joining here is required: destroying a std::thread that is still joinable calls
    // std::terminate.
    Stop();
}

void Abuse::Stop() {
    // Each thread notices stop_ only through Going, after its current exchange, so joining can
    // wait up to a flood request's 30 s. A second call is harmless because joined threads are no
    // longer joinable.
    stop_ = true;
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

std::vector<std::string> Abuse::Acknowledged() {
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can read while flood threads still append.
    return acknowledged_;
}

bool Abuse::Going() const {
    return !stop_ && std::chrono::steady_clock::now() < deadline_;
}

void Abuse::Flood(int connection) {
    for (size_t round = 0; Going(); ++round) {
        // fetch_add reserves a slot across all flood threads. The thread that draws floodRequests
        // or more undoes its increment and stops, so sent never exceeds the limit.
        if (flood.sent.fetch_add(1) >= limits_.floodRequests) {
            --flood.sent;
            return;
        }
        // Installations are fresh each time, while program lists are reused: connection 1 in round
        // 0 with 4 lists sends list 1.
        const std::string installation = FloodChecks::Installation(nextInstallation_++);
        const HttpReply reply = Exchange(
            port_, floodFrom_,
            checks_.Request(installation,
                            lists_[(round + static_cast<size_t>(connection)) % lists_.size()]),
            30s);
        Count(flood, reply);
        if (IsCheckReply(reply.status, reply.body)) {
            const std::lock_guard lock(mutex_);
            acknowledged_.push_back(installation);
        }
        if (reply.status == 503) {
            // A short pause keeps a refused thread from retrying in a tight loop.
            std::this_thread::sleep_for(5ms); // as a client that is told busy would
        }
    }
}

void Abuse::HoldSlow() {
    // There is no blank line ending the headers, so the service is left waiting for more.
    const std::string unfinished = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<std::unique_ptr<server::RawConnection>> open(
        static_cast<size_t>(limits_.slowConnections));
    while (Going()) {
        for (auto& connection : open) {
            if (connection) {
                // Polls without waiting; any bytes or a close means the service gave up on the
                // connection, so its reply is tallied and the slot is freed for reopening.
                const std::string got = connection->Receive(0ms);
                if (!got.empty() || connection->Closed()) {
                    Count(slow, ParseHttpReply(got));
                    connection.reset();
                }
            }
            // Going is checked again so no connection opens after the deadline, and slowOpenings
            // caps the openings in total, reopened ones included.
            if (!connection && slow.sent < limits_.slowOpenings && Going()) {
                try {
                    connection = std::make_unique<server::RawConnection>(port_, slowFrom_);
                    connection->Send(unfinished);
                    ++slow.sent;
                } catch (const std::runtime_error&) {
                    // A connection that cannot be opened leaves its slot empty to be retried on
                    // the next pass.
                    ++slow.other;
                }
            }
        }
        // Each pass touches every slot and then sleeps, so a closed slot is reopened within about
        // half a second.
        std::this_thread::sleep_for(500ms); // reopened twice a second
    }
}

namespace {

// One chunked body, sent until the service answers it.
void SendChunkedOnce(int port, const std::string& from, Tally& tally) {
    try {
        server::RawConnection connection(port, from);
        connection.Send("POST /versionchecker.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "multipart/form-data; boundary=b\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Chunks of 16 KiB, up to 1 MiB, until the service answers.
        const std::string chunk = "4000\r\n" + std::string(0x4000, 'a') + "\r\n";
        std::string got;
        // Stops early once a reply has arrived or Send fails because the service closed the
        // connection.
        for (int i = 0; i < 64 && got.empty(); ++i) {
            if (!connection.Send(chunk)) {
                break;
            }
            got = connection.Receive(0ms);
        }
        // Waits a further 100 ms to collect a reply that was cut short or has not yet come.
        got += connection.Receive(100ms);
        Count(tally, ParseHttpReply(got));
    } catch (const std::runtime_error&) {
        ++tally.other;
    }
}

} // namespace

void Abuse::SendChunked() {
    // One body at a time; sent is counted before each attempt, failed ones included.
    while (Going() && chunked.sent < limits_.chunkedRequests) {
        ++chunked.sent;
        SendChunkedOnce(port_, chunkedFrom_, chunked);
    }
}

} // namespace torvik::bench
