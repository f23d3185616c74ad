// abuse_bench: what one abusive client address can do to torvik-service,
// over loopback (bench/README.md). It starts "torvik-service serve" with its
// default limits on a SQLite database in a scratch folder and measures:
//
//   1. a flood of first checks from 127.0.0.1, one at a time, each under a
//      fresh installation id with --flood-programs programs no one has,
//      each with --details-bytes of details: the database (file and WAL)
//      and the service's resident memory grown per request while the
//      address's hourly allowance lasts, and per request after it;
//   2. the floor: how long 127.0.0.2 waits for GET /health and for an
//      ordinary check (300 programs, most of them in the imported
//      catalogue, one updated since the check before), with no abuse;
//   3. the same while, at once, the flood goes on from 127.0.0.1 (on
//      --flood-connections connections), --slow connections from
//      127.0.0.1 never finish their headers (reopened when the service
//      closes them) and 127.0.0.3 sends chunked bodies;
//
// then stops the service and reads its database: every check answered with
// results must be there (the flood's with all their reports, the ordinary
// checks with the version they reported), and no refused one.
//
//   abuse_bench [--flood-programs 1000] [--details-bytes 16000] [--flood 40]
//               [--probes 300] [--slow 300] [--flood-connections 4]
//               [--seconds 60] [--service FILE] [--keep]
//
// Each phase is bounded by its count and by --seconds. Exits 1 when a
// check answered with results is missing, the flood's growth did not stop
// at the address's allowance, an ordinary request failed or the service did
// not stop cleanly; the latency goal is printed, not failed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AbuseTraffic.h"
#include "Household.h"
#include "ServiceProcess.h"
#include "server/GrowthQuota.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace {

using namespace torvik;
using namespace torvik::bench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
    int floodPrograms = 1000;
    int detailsBytes = 16000;
    int flood = 40;
    int probes = 300;
    int slow = 300;
    int floodConnections = 4;
    int seconds = 60;
    std::string service = TORVIK_SERVICE_PATH;
    bool keep = false;
};

struct Snapshot {
    long residentKb = 0;
    uintmax_t databaseBytes = 0; // file and WAL
};

Snapshot Take(const ServiceProcess& service, const std::filesystem::path& data) {
    Snapshot s{service.ResidentKb(), 0};
    for (const char* name : {"torvik.db", "torvik.db-wal"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(data / name, error);
        s.databaseBytes += error ? 0 : size;
    }
    return s;
}

struct Latencies {
    std::vector<double> health, check;
    int failures = 0;
};

double Percentile(std::vector<double> v, double share) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The ordinary client at 127.0.0.2: GET /health and a check in turn, a
// pause between pairs, so that the phase under abuse outlasts the service's
// header deadline (5 s) and the slow connections cycle through it.
constexpr auto kProbeGap = 20ms;

Latencies Probe(int port, Household& household, int count, std::chrono::seconds time) {
    const std::string health =
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    Latencies l;
    const auto deadline = Clock::now() + time;
    for (int i = 0; i < count && Clock::now() < deadline; ++i) {
        auto start = Clock::now();
        const HttpReply ok = Exchange(port, "127.0.0.2", health, 30s);
        l.health.push_back(Ms(Clock::now() - start));
        if (ok.status != 200 || ok.body != "ok") {
            std::fprintf(stderr, "abuse_bench: /health from 127.0.0.2: %d %s\n", ok.status,
                         ok.body.substr(0, 120).c_str());
            ++l.failures;
        }
        const std::string request = household.NextRequest();
        start = Clock::now();
        const HttpReply checked = Exchange(port, "127.0.0.2", request, 30s);
        l.check.push_back(Ms(Clock::now() - start));
        if (IsCheckReply(checked.status, checked.body)) {
            household.Acknowledge();
        } else {
            std::fprintf(stderr, "abuse_bench: a check from 127.0.0.2: %d %s\n", checked.status,
                         checked.body.substr(0, 120).c_str());
            ++l.failures;
        }
        std::this_thread::sleep_for(kProbeGap);
    }
    return l;
}

void PrintLatencies(const char* name, const std::vector<double>& v) {
    std::printf("    %-22s %4zu  p50 %8.2f ms  p99 %8.2f ms  max %8.2f ms\n", name, v.size(),
                Percentile(v, 0.5), Percentile(v, 0.99), Percentile(v, 1.0));
}

void PrintTally(const char* name, const Tally& t) {
    std::printf("    %-22s %6ld sent: %ld recorded, %ld refused, %ld busy (503), %ld other\n", name,
                t.sent.load(), t.results.load(), t.refused.load(), t.busy.load(), t.other.load());
}

// What the database holds of the checks answered with results; the
// problems found, printed.
int CountLost(const std::filesystem::path& data, const std::vector<std::string>& flood,
              int floodPrograms, const Household& household) {
    const auto connection = server::SqlStorage::Connect(data.string());
    int lost = 0;
    server::SqlStatement reports(*connection, R"sql(
SELECT count(*) FROM reports r JOIN installations i ON i.id = r.installation_id
WHERE i.installation = ?1)sql");
    for (const std::string& installation : flood) {
        reports.BindText(1, installation);
        reports.Step();
        if (reports.ColumnInt64(0) != floodPrograms) {
            std::fprintf(stderr, "abuse_bench: %s answered, %lld of %d reports recorded\n",
                         installation.c_str(), static_cast<long long>(reports.ColumnInt64(0)),
                         floodPrograms);
            ++lost;
        }
        reports.Reset();
    }
    server::SqlStatement version(*connection, R"sql(
SELECT r.version_x FROM reports r JOIN installations i ON i.id = r.installation_id
JOIN report_programs p ON p.id = r.program_id WHERE i.installation = ?1 AND p.exe_key = ?2)sql");
    for (const auto& [exe, versionX] : household.AcknowledgedVersions()) {
        version.BindText(1, household.Installation());
        version.BindText(2, exe);
        const std::string held = version.Step() ? version.ColumnText(0) : "(none)";
        // A later check whose reply was lost may have recorded a newer one.
        if (held == "(none)" || held < versionX) {
            std::fprintf(stderr, "abuse_bench: %s answered %s, %s recorded\n", exe.c_str(),
                         versionX.c_str(), held.c_str());
            ++lost;
        }
        version.Reset();
    }
    server::SqlStatement installations(*connection, "SELECT count(*) FROM installations");
    installations.Step();
    const auto expected = static_cast<int64_t>(flood.size()) + 1;
    if (installations.ColumnInt64(0) != expected) {
        std::fprintf(stderr, "abuse_bench: %lld installations recorded, %lld answered\n",
                     static_cast<long long>(installations.ColumnInt64(0)),
                     static_cast<long long>(expected));
        ++lost;
    }
    return lost;
}

bool ReadOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--keep") {
            o.keep = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (name == "--service") {
            o.service = value;
            continue;
        }
        const struct {
            const char* name;
            int* field;
            int low, high;
        } numbers[] = {
            {"--flood-programs", &o.floodPrograms, 1, 5000},
            {"--details-bytes", &o.detailsBytes, 0, 16384},
            {"--flood", &o.flood, 1, 10000},
            // Each ordinary check adds one executable's details: two runs
            // of probes stay within the address's allowance of an hour.
            {"--probes", &o.probes, 1, 800},
            {"--slow", &o.slow, 0, 900},
            {"--flood-connections", &o.floodConnections, 1, 64},
            {"--seconds", &o.seconds, 1, 3600},
        };
        const auto found = std::find_if(std::begin(numbers), std::end(numbers),
                                        [&](const auto& n) { return name == n.name; });
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (found == std::end(numbers) || *end != '\0' || n < found->low || n > found->high) {
            return false;
        }
        *found->field = static_cast<int>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ReadOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: abuse_bench [--flood-programs N] [--details-bytes N] "
                             "[--flood N] [--probes N] [--slow N] [--flood-connections N] "
                             "[--seconds N] [--service FILE] [--keep]\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "abuse_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("abuse_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path scratch = pattern, data = scratch / "data";
    std::filesystem::create_directories(data);
    int failed = 0;
    try {
        server::SqlStorage::Open(data.string())->ImportCatalogue(Household::Catalogue(360));
        ServiceProcess service(o.service, data, scratch / "service.log");
        const int port = service.Port();
        const auto time = std::chrono::seconds(o.seconds);
        std::printf("abuse_bench: torvik-service on 127.0.0.1:%d, default limits; flood checks "
                    "of %d programs with %d bytes of details each\n",
                    port, o.floodPrograms, o.detailsBytes);

        Household household("user_HOUSEHOLD0000001_2026-12-14 00:00:00.000", 300);
        const HttpReply first = Exchange(port, "127.0.0.2", household.NextRequest(), 30s);
        if (!IsCheckReply(first.status, first.body)) {
            throw std::runtime_error("the ordinary installation's check failed: " +
                                     first.body.substr(0, 200));
        }
        household.Acknowledge();

        // 1. The flood alone, one check at a time, each list never sent before.
        FloodChecks flood(o.floodPrograms, static_cast<size_t>(o.detailsBytes));
        std::vector<std::string> recorded;
        const Snapshot before = Take(service, data);
        Snapshot bound = before;
        int accepted = 0, further = 0, late = 0, other = 0; // late: recorded after a refusal
        const auto deadline = Clock::now() + time;
        for (int i = 0; i < o.flood && Clock::now() < deadline; ++i) {
            const std::string installation = FloodChecks::Installation(i);
            const HttpReply reply =
                Exchange(port, "127.0.0.1",
                         flood.Request(installation, FloodChecks::Compress(flood.Lines(i))), 60s);
            if (IsCheckReply(reply.status, reply.body)) {
                recorded.push_back(installation);
                ++(further == 0 ? accepted : late);
            } else if (reply.status == 200 && reply.body.rfind("error: ", 0) == 0) {
                if (further++ == 0) {
                    std::printf("  flood refused after %d checks: %s", accepted,
                                reply.body.substr(7).c_str());
                    bound = Take(service, data);
                }
            } else {
                std::fprintf(stderr, "abuse_bench: flood check %d: %d %s\n", i, reply.status,
                             reply.body.substr(0, 120).c_str());
                ++other;
            }
        }
        if (further == 0) {
            bound = Take(service, data);
        }
        const Snapshot after = Take(service, data);

        // 2. The floor, and 3. the same under abuse.
        const Latencies floor = Probe(port, household, o.probes, time);
        std::vector<std::string> lists;
        for (int i = 0; i < 4; ++i) {
            lists.push_back(FloodChecks::Compress(flood.Lines(100000 + i)));
        }
        AbuseLimits limits;
        limits.floodConnections = o.floodConnections;
        limits.slowConnections = o.slow;
        limits.time = time + 10s;
        auto abuse = std::make_unique<Abuse>(port, flood, lists, limits, "127.0.0.1", "127.0.0.1",
                                             "127.0.0.3");
        std::this_thread::sleep_for(1s); // the slow connections in place
        const Latencies abused = Probe(port, household, o.probes, time);
        abuse->Stop();
        const std::vector<std::string> floodRecorded = abuse->Acknowledged();
        const Snapshot end = Take(service, data);
        recorded.insert(recorded.end(), floodRecorded.begin(), floodRecorded.end());
        const int stopped = service.Stop(30s);
        const int lost = CountLost(data, recorded, o.floodPrograms, household);
        failed = lost > 0 || stopped != 0 || floor.failures > 0 || abused.failures > 0;

        const auto perRequest = [](uintmax_t from, uintmax_t to, int requests) {
            return requests == 0
                       ? 0.0
                       : (static_cast<double>(to) - static_cast<double>(from)) / requests / 1024.0;
        };
        const double dbAccepted = perRequest(before.databaseBytes, bound.databaseBytes, accepted);
        const double dbFurther = perRequest(bound.databaseBytes, after.databaseBytes, further);
        const double rssAccepted =
            perRequest(before.residentKb * 1024ull, bound.residentKb * 1024ull, accepted);
        const double rssFurther =
            perRequest(bound.residentKb * 1024ull, after.residentKb * 1024ull, further);
        std::printf("\nabuse_bench summary\n");
        std::printf("  1. flood from 127.0.0.1 alone: %d checks recorded, then %d refused "
                    "(%d of them recorded after all), %d other\n",
                    accepted, further, late, other);
        std::printf("    database (file + WAL)  %8.1f MB -> %8.1f MB -> %8.1f MB:"
                    " %9.1f KB per recorded check, %7.2f KB per further check\n",
                    before.databaseBytes / 1048576.0, bound.databaseBytes / 1048576.0,
                    after.databaseBytes / 1048576.0, dbAccepted, dbFurther);
        std::printf("    resident memory        %8.1f MB -> %8.1f MB -> %8.1f MB:"
                    " %9.1f KB per recorded check, %7.2f KB per further check\n",
                    before.residentKb / 1024.0, bound.residentKb / 1024.0,
                    after.residentKb / 1024.0, rssAccepted, rssFurther);
        std::printf("  2. 127.0.0.2 alone (floor)\n");
        PrintLatencies("GET /health", floor.health);
        PrintLatencies("ordinary check", floor.check);
        std::printf("  3. 127.0.0.2 under abuse (failed requests: %d)\n", abused.failures);
        PrintLatencies("GET /health", abused.health);
        PrintLatencies("ordinary check", abused.check);
        PrintTally("flood, 127.0.0.1", abuse->flood);
        PrintTally("slow, 127.0.0.1", abuse->slow);
        PrintTally("chunked, 127.0.0.3", abuse->chunked);
        std::printf("    after: database %.1f MB, resident memory %.1f MB\n",
                    end.databaseBytes / 1048576.0, end.residentKb / 1024.0);
        const double floorP99 = Percentile(floor.check, 0.99);
        const double abusedP99 = Percentile(abused.check, 0.99);
        std::printf("  ordinary check p99 under abuse: %.2f ms, %.2fx the floor's %.2f ms\n",
                    abusedP99, floorP99 > 0 ? abusedP99 / floorP99 : 0.0, floorP99);
        std::printf("  acknowledged: %zu flood checks, %d ordinary checks; lost %d; service "
                    "stopped with status %d\n",
                    recorded.size(), household.AcknowledgedChecks(), lost, stopped);
        // Past the allowance a refused check writes nothing: its growth is
        // noise next to a recorded one's.
        // The checks the default allowance of an hour takes from one address.
        const server::Growth allowed = server::GrowthLimits{}.perAddress;
        const size_t programs = static_cast<size_t>(o.floodPrograms);
        const size_t allowance =
            std::min({allowed.installations, allowed.programs / programs,
                      o.detailsBytes == 0 ? allowed.installations : allowed.details / programs});
        const bool judged = static_cast<size_t>(o.flood) > allowance;
        const bool bounded = static_cast<size_t>(accepted) <= allowance && further > 0 &&
                             late == 0 && abuse->flood.results == 0 &&
                             dbFurther <= 0.01 * std::max(dbAccepted, 1.0);
        std::printf("goals:\n");
        std::printf("  stored data stops growing at the bound (%zu checks an hour): %s\n",
                    allowance,
                    !judged   ? "not judged (a larger --flood judges it)"
                    : bounded ? "met"
                              : "MISSED");
        // Growth past the bound is a fault of the limits, not of the
        // machine's speed: it fails the run.
        failed = failed || (judged && !bounded);
        // Memory that a refused check leaves held grows the service as well;
        // judged as the storage is, printed only.
        std::printf("  resident memory stops growing at the bound: %s\n",
                    !judged || further == 0                          ? "not judged"
                    : rssFurther <= 0.01 * std::max(dbAccepted, 1.0) ? "met"
                                                                     : "MISSED");
        std::printf("  ordinary check p99 under abuse < 100 ms: %s\n",
                    abusedP99 < 100 ? "met" : "MISSED");
        std::printf("  nothing acknowledged lost: %s\n", lost == 0 ? "met" : "MISSED");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "abuse_bench: %s\n", e.what());
        failed = 1;
    }
    if (o.keep) {
        std::printf("scratch kept: %s\n", scratch.c_str());
    } else {
        std::filesystem::remove_all(scratch);
    }
    return failed ? 1 : 0;
}
