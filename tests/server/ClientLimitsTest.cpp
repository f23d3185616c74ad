// What one client can make the service do and store, on loopback: the
// client's address as the service reads it, what its checks may add, the
// workers its connections may hold, its failed logins, and bodies sent in
// chunks. A test proxy (127.0.0.1 listed as trusted) lets one test speak for
// many addresses through X-Forwarded-For.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "RawConnection.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "WaitFor.h"
#include "protocol/Compression.h"
#include "server/ClientAddress.h"
#include "server/GrowthQuota.h"
#include "server/ReceiverQuota.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;

TEST(ClientAddress, IsTheConnectionsUnlessAListedProxyForwardedIt) {
    const std::vector<std::string> proxy = {"10.0.0.2"};
    const std::vector<std::string> twoProxies = {"10.0.0.2", "10.0.0.3"};
    const struct {
        std::string connection, forwarded;
        std::vector<std::string> proxies;
        std::string client;
    } cases[] = {
        {"203.0.113.5", "198.51.100.1", {}, "203.0.113.5"}, // anyone's header is ignored
        {"203.0.113.5", "198.51.100.1", proxy, "203.0.113.5"},
        {"10.0.0.2", "198.51.100.1", proxy, "198.51.100.1"},
        {"10.0.0.2", "6.6.6.6, 198.51.100.1", proxy, "198.51.100.1"}, // the client wrote 6.6.6.6
        {"10.0.0.2", "6.6.6.6,198.51.100.1, 10.0.0.3", twoProxies, "198.51.100.1"},
        {"10.0.0.2", "", proxy, "10.0.0.2"},
        {"10.0.0.2", " , ,", proxy, "10.0.0.2"},
        {"10.0.0.2", "10.0.0.2", proxy, "10.0.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection + " / " + c.forwarded);
        EXPECT_EQ(ClientAddress(c.connection, c.forwarded, c.proxies), c.client);
    }
}

// IPv6 addresses count by their /64, written in lower case, and an IPv4-mapped address counts as
// its IPv4 form. Anything else, even an empty string, is its own key.
TEST(ClientAddress, CountsAnIPv6AddressByItsNetwork) {
    const struct {
        std::string address, key;
    } cases[] = {
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2:bbbb:cccc:dddd:9", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"192.0.2.1", "192.0.2.1"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressKey(c.address), c.key) << c.address;
    }
}

class GrowthQuotaTest : public ::testing::Test {
protected:
    // Every quota made here reads its time from now, so a test moves time by adding to it.
    GrowthQuota Quota(GrowthLimits limits) {
        return GrowthQuota(limits, [this] { return std::chrono::steady_clock::time_point(now); });
    }
    std::chrono::seconds now{1000};
};

TEST_F(GrowthQuotaTest, EachAddressGrowsTheStorageUpToItsBoundInAWindow) {
    // The three numbers are installations, program names and details, as the refusals show:
    // {1,60,0} after {1,60,60} makes 120 names against 100, and {0,0,41} makes 101 details.
    // Refused takes count nothing, so {1,40,40} then meets the bounds exactly (2, 100 and 100),
    // and one more installation is refused.
    GrowthQuota quota = Quota({.perAddress = {2, 100, 100}, .window = 60s});
    const Growth none;
    EXPECT_EQ(quota.Take("a", {1, 60, 60}, none), std::nullopt);
    EXPECT_EQ(quota.Take("a", {1, 60, 0}, none),
              "too many new program names from your address; please try again in 1 minute");
    EXPECT_EQ(quota.Take("a", {0, 0, 41}, none),
              "too many new program details from your address; please try again in 1 minute");
    EXPECT_EQ(quota.Take("a", {1, 40, 40}, none), std::nullopt) << "up to the bound exactly";
    EXPECT_EQ(quota.Take("a", {1, 0, 0}, none),
              "too many new installations from your address; please try again in 1 minute");
    EXPECT_EQ(quota.Take("a", {}, none), std::nullopt) << "a check that adds nothing";
    EXPECT_EQ(quota.Take("b", {2, 100, 100}, none), std::nullopt) << "another address";
    // The window began at 1000 s. At 1059 s it still holds, and at 1060 s a new one starts.
    now += 59s;
    EXPECT_NE(quota.Take("a", {1, 0, 0}, none), std::nullopt);
    now += 1s;
    EXPECT_EQ(quota.Take("a", {2, 100, 100}, none), std::nullopt) << "a new window";
}

TEST_F(GrowthQuotaTest, TheNetworkOfAnIPv6AddressSharesOneBound) {
    // 2001:db8::1 and 2001:db8::ffff:2 share the network 2001:db8::/64, so the second finds both
    // installations taken. 2001:db8:0:1::2 is another network.
    GrowthQuota quota = Quota({.perAddress = {2, 100, 100}});
    EXPECT_EQ(quota.Take("2001:db8::1", {2, 0, 0}, {}), std::nullopt);
    EXPECT_NE(quota.Take("2001:db8::ffff:2", {1, 0, 0}, {}), std::nullopt);
    EXPECT_EQ(quota.Take("2001:db8:0:1::2", {1, 0, 0}, {}), std::nullopt);
}

TEST_F(GrowthQuotaTest, TheStorageStopsGrowingAtItsTotal) {
    // The second argument is what the storage already holds. Names of 950 + 50 reach the total of
    // 1000 exactly, 950 + 51 go past it, and ten installations leave no room for an eleventh.
    GrowthQuota quota = Quota({.total = {10, 1000, 500}});
    EXPECT_EQ(quota.Take("a", {1, 50, 50}, {9, 950, 450}), std::nullopt);
    EXPECT_EQ(quota.Take("b", {1, 51, 0}, {9, 950, 450}),
              "the service takes no more new program names for now; please try again later");
    EXPECT_EQ(quota.Take("b", {1, 0, 0}, {10, 950, 450}),
              "the service takes no more new installations for now; please try again later");
    EXPECT_EQ(quota.Take("b", {}, {10, 1000, 500}), std::nullopt)
        << "what is known is still checked";
}

TEST_F(GrowthQuotaTest, PastTheAddressesFollowedANewOneWaitsForAWindowToEnd) {
    // At most two addresses are followed. c is told busy until a's window, begun at 1000 s, ends
    // at 1060 s and frees its place, while a, already followed, goes on at 1030 s.
    GrowthQuota quota = Quota({.window = 60s, .addresses = 2});
    EXPECT_EQ(quota.Take("a", {1, 1, 1}, {}), std::nullopt);
    now += 30s;
    EXPECT_EQ(quota.Take("b", {1, 1, 1}, {}), std::nullopt);
    EXPECT_EQ(quota.Take("c", {1, 1, 1}, {}), "busy");
    EXPECT_EQ(quota.Take("a", {1, 1, 1}, {}), std::nullopt) << "one followed already";
    now += 30s; // a's window has ended
    EXPECT_EQ(quota.Take("c", {1, 1, 1}, {}), std::nullopt);
}

TEST_F(GrowthQuotaTest, CrashReportsAndFeedbackAreCountedApartPerAddress) {
    // Crash reports and feedback have bounds of their own, 2 and 1, within a 120 s window.
    ReceiverQuota quota({.crashReportsPerAddress = 2, .feedbackPerAddress = 1, .window = 120s},
                        [this] { return std::chrono::steady_clock::time_point(now); });
    EXPECT_EQ(quota.TakeCrashReport("a"), std::nullopt);
    EXPECT_EQ(quota.TakeFeedback("a"), std::nullopt);
    EXPECT_EQ(quota.TakeCrashReport("a"), std::nullopt);
    now += 61s;
    // At 1061 s, 59 s of the window begun at 1000 s remain, given as 1 minute.
    EXPECT_EQ(quota.TakeCrashReport("a"),
              "too many crash reports from your address; please try again in 1 minute");
    EXPECT_EQ(quota.TakeFeedback("a"),
              "too many feedback messages from your address; please try again in 1 minute");
    EXPECT_EQ(quota.TakeFeedback("b"), std::nullopt) << "another address";
    EXPECT_EQ(quota.TakeFeedback("2001:db8::1"), std::nullopt);
    EXPECT_NE(quota.TakeFeedback("2001:db8::2"), std::nullopt) << "the same IPv6 network";
    now += 59s;
    // At 1120 s the window begun at 1000 s has ended.
    EXPECT_EQ(quota.TakeCrashReport("a"), std::nullopt) << "a new window";
}

// The program lines of a first check: count programs of the given name
// stem, each with a version and with details of detailsBytes.
std::string Inventory(const std::string& stem, int count, size_t detailsBytes = 0) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        // Names are the stem plus an index, so each new stem gives names new to the service. Every
        // line carries the version 1.2.3 build 4 both as text and as numbers.
        const std::string n = stem + std::to_string(i);
        lines += n + "|\\Apps\\|" + n + ".exe|1.2.3 build:4|x|1|2|3|4|2013-05-01 14:03:09|100|" +
                 std::string(detailsBytes, 'd') + "\r\n";
    }
    return lines;
}

std::string Installation(int n) {
    char id[64];
    // Ids differ only in n, padded to five digits.
    std::snprintf(id, sizeof(id), "user_FLOODFLOODFLOOD%05d_2026-12-11 00:00:00.000", n);
    return id;
}

// A service behind a test proxy: 127.0.0.1 is listed, so that the
// X-Forwarded-For of a request names its client.
class BehindAProxy : public ::testing::Test {
protected:
    void Start(ServiceOptions options) {
        options.trustedProxies = {"127.0.0.1"};
        options.passwordCost = PasswordCost::Minimum();
        // The service's clock reads now in seconds, so a test moves service time by adding to now.
        options.clock = [this] { return std::chrono::steady_clock::time_point(now.load() * 1s); };
        running = std::make_unique<RunningService>(*storage, options);
    }
    httplib::Result Ask(const std::string& client, httplib::MultipartFormDataItems items) {
        httplib::Client http("127.0.0.1", running->Port());
        http.set_read_timeout(30);
        items.push_back({"build", "67", "", ""});
        return http.Post("/versionchecker.aspx", {{"X-Forwarded-For", client}}, items);
    }
    std::string CheckFrom(const std::string& client, const std::string& installation,
                          const std::string& lines) {
        // The program lines go zlib-compressed as an octet-stream part.
        auto reply = Ask(client, {{"header", installation + "#Windows NT 10.00.19045", "", ""},
                                  {"mode", "check_for_updates", "", ""},
                                  {"programs_list_zlib_UTF8_nouu", ZlibCompressByteString(lines),
                                   "", "application/octet-stream"}});
        // A failed request gives "(no reply)", so expectations still fail with something readable.
        return reply ? reply->body : "(no reply)";
    }
    std::string LoginFrom(const std::string& client, const std::string& installation,
                          const std::string& mode, const std::string& name,
                          const std::string& password) {
        auto reply = Ask(client, {{"header", installation, "", ""},
                                  {"mode", mode, "", ""},
                                  {"username", name, "", ""},
                                  {"password", password, "", ""}});
        return reply ? reply->body : "(no reply)";
    }
    size_t StoredReports() const {
        size_t reports = 0;
        storage->ForEachReport([&](const Report&) { ++reports; });
        return reports;
    }

    // Atomic because the service reads it through its clock while the test changes it.
    std::atomic<int64_t> now{1000};
    std::unique_ptr<Storage> storage = TestStorage();
    std::unique_ptr<RunningService> running;
};

TEST_F(BehindAProxy, AFloodOfFirstChecksStopsAtItsAddresssBoundAndOthersGoOn) {
    ServiceOptions options;
    // Three installations, 100 names and 100 details per address per hour.
    options.growth.perAddress = {3, 100, 100};
    options.growth.window = 3600s;
    Start(options);
    const std::string flood = "203.0.113.66";
    int installation = 0;
    // Two installations of 40 new names each: 80 names and 80 reports.
    for (int i = 0; i < 2; ++i) {
        const std::string reply =
            CheckFrom(flood, Installation(++installation), Inventory("F" + std::to_string(i), 40));
        ASSERT_EQ(reply.rfind("[recheck_str]", 0), 0u) << reply;
    }
    ASSERT_EQ(StoredReports(), 80u);
    // Fresh ids with fresh names: each refused whole, nothing more stored.
    for (int i = 2; i < 12; ++i) {
        // Each adds 40 names to the 80 already taken, going past 100, and is refused in full.
        EXPECT_EQ(
            CheckFrom(flood, Installation(++installation), Inventory("F" + std::to_string(i), 40)),
            "error: too many new program names from your address; please try again in 60 "
            "minutes\r\n");
    }
    EXPECT_EQ(StoredReports(), 80u);
    // Known names under another fresh id still pass, up to the installations' bound.
    EXPECT_EQ(CheckFrom(flood, Installation(++installation), Inventory("F0", 40)).rfind("[", 0),
              0u);
    // The third installation took the last place, so a fourth is refused even with one known name.
    EXPECT_EQ(CheckFrom(flood, Installation(++installation), Inventory("F0", 1)),
              "error: too many new installations from your address; please try again in 60 "
              "minutes\r\n");
    // Another address, and the same one an hour later, are taken.
    EXPECT_EQ(CheckFrom("198.51.100.7", Installation(++installation), Inventory("G", 40))
                  .rfind("[recheck_str]", 0),
              0u);
    // An hour on, the flood address's window has ended.
    now += 3600;
    EXPECT_EQ(CheckFrom(flood, Installation(++installation), Inventory("H", 40))
                  .rfind("[recheck_str]", 0),
              0u);
    // 80 from the first two installations, 40 from the third one's known names, 40 from G and 40
    // from H.
    EXPECT_EQ(StoredReports(), 80u + 40 + 40 + 40);
}

TEST_F(BehindAProxy, AnOrdinaryFirstCheckWithEveryDetailIsTaken) {
    // The default bounds must admit this.
    Start({});
    // Three hundred programs, each with details, from one household's
    // address, and a second computer of it the same hour.
    for (int computer = 1; computer <= 2; ++computer) {
        const std::string reply =
            CheckFrom("192.0.2.10", Installation(computer),
                      Inventory("P" + std::to_string(computer) + "-", 300, 2000));
        EXPECT_EQ(reply.rfind("[recheck_str]", 0), 0u) << reply.substr(0, 200);
    }
    EXPECT_EQ(StoredReports(), 600u);
}

TEST_F(BehindAProxy, AStrangersWrongPasswordsDoNotLockOutTheOwner) {
    Start({});
    // Alice registers from the owner's address, then a stranger fails five times for her name.
    const std::string owner = "192.0.2.1", stranger = "203.0.113.9";
    const std::string home = Installation(1), other = Installation(2);
    ASSERT_EQ(LoginFrom(owner, home, "register", "Alice", "right"),
              "[register]\r\nregistration ok|Alice\r\n");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(LoginFrom(stranger, other, "login", "Alice", "guess"),
                  "[login]\r\nlogin failed\r\n");
    }
    EXPECT_EQ(LoginFrom(stranger, other, "login", "Alice", "right"), "[login]\r\nlogin failed\r\n")
        << "the stranger's address is blocked for the name";
    // The stranger's failures do not block the owner's address.
    EXPECT_EQ(LoginFrom(owner, home, "login", "Alice", "right"), "[login]\r\nlogin ok|Alice\r\n");
    // Guessing many names from one address stops as well.
    const std::string sprayer = "203.0.113.10";
    for (int i = 0; i < 30; ++i) {
        // Thirty names, each failing once, from one address.
        LoginFrom(sprayer, other, "login", "Name" + std::to_string(i), "guess");
    }
    // Even the right password fails from the sprayer's address, while the owner's address still
    // logs in.
    EXPECT_EQ(LoginFrom(sprayer, other, "login", "Alice", "right"), "[login]\r\nlogin failed\r\n");
    EXPECT_EQ(LoginFrom(owner, home, "login", "Alice", "right"), "[login]\r\nlogin ok|Alice\r\n");
}

// Without a listed proxy, X-Forwarded-For is whatever the client wrote:
// every request counts for the connection's own address.
TEST_F(BehindAProxy, AForwardedForFromAnUnlistedPeerChangesNothing) {
    ServiceOptions options;
    options.growth.perAddress = {2, 1000, 1000};
    Start(options);
    // The first service is stopped before the second starts over the same storage.
    running.reset();
    options.trustedProxies.clear();
    // Set again because Start set the clock only on its copy of options.
    options.clock = [this] { return std::chrono::steady_clock::time_point(now.load() * 1s); };
    running = std::make_unique<RunningService>(*storage, options);
    EXPECT_EQ(CheckFrom("192.0.2.1", Installation(1), Inventory("A", 1)).rfind("[", 0), 0u);
    EXPECT_EQ(CheckFrom("192.0.2.2", Installation(2), Inventory("A", 1)).rfind("[", 0), 0u);
    EXPECT_EQ(CheckFrom("192.0.2.3", Installation(3), Inventory("A", 1)),
              "error: too many new installations from your address; please try again in 60 "
              "minutes\r\n");
}

// A body sent in chunks carries no length for the library to check, and the
// library's form parser would read it to its end: it is refused before it is
// read. (The connection is not cut: a reset could lose the reply. What
// follows is read as requests, each bounded, as any client's could be.)
TEST(ChunkedBodies, AreRefusedUnread) {
    std::unique_ptr<Storage> storage = TestStorage();
    ServiceOptions options;
    // A 64 KiB bound, far below the 256 MiB offered below.
    options.maxBodyBytes = 64 * 1024;
    RunningService running(*storage, options);
    const struct {
        std::string method, path;
    } cases[] = {
        {"POST", "/versionchecker.aspx"},
        {"POST", "/AppException.aspx"},
        {"POST", "/upgrades/feedback.aspx"},
        {"POST", "/nothing.aspx"},
        {"GET", "/health"},
        {"PUT", "/versionchecker.aspx"},
    };
    // 256 MiB: the loop stops long before this, when a send fails or a reply has arrived.
    constexpr size_t kOffered = 256u * 1024 * 1024;
    // Known and unknown paths, GET and PUT among them, must all be refused the same way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        RawConnection connection(running.Port());
        ASSERT_TRUE(connection.Send(c.method + " " + c.path +
                                    " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                    "multipart/form-data; boundary=b\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n"));
        // Chunks of 64 KiB until the service stops taking them.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
        std::string reply;
        size_t sent = 0;
        // Each chunk's hex length 10000 is 65536 bytes, so sent grows by 0x10000 per chunk.
        while (sent < kOffered && connection.Send(chunk)) {
            sent += 0x10000;
            // A zero wait takes only what has already arrived, and any reply ends the sending.
            if (!(reply = connection.Receive(0ms)).empty()) {
                break;
            }
        }
        EXPECT_LT(sent, kOffered) << "the whole body was read";
        // Waits up to 200 ms more for the rest of the reply.
        reply += connection.Receive(200ms);
        // 411 is HTTP's Length Required, and the body says why.
        EXPECT_EQ(reply.rfind("HTTP/1.1 411", 0), 0u) << reply.substr(0, 300);
        EXPECT_NE(reply.find("\r\n\r\nerror: the service takes request bodies of a stated "
                             "Content-Length only\r\n"),
                  std::string::npos);
    }
    // The program's own GET requests carry a body of one byte, with its length.
    RawConnection program(running.Port());
    // A one-byte body of a space, with its length stated, is answered.
    ASSERT_TRUE(program.Send("GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n"
                             "Connection: close\r\n\r\n "));
    const std::string answer = program.Receive(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

// A few hundred connections from one address that never finish their
// headers hold only a few workers; another address is answered meanwhile.
TEST(SlowConnections, OneAddressHoldsAFewWorkersAndAnotherIsStillAnswered) {
    std::unique_ptr<Storage> storage = TestStorage();
    ServiceOptions options;
    // Sixteen workers, four connections per address, and 20 s for headers, longer than the test
    // waits.
    options.threads = 16;
    options.admission.connectionsPerAddress = 4;
    options.admission.headerTime = 20s;
    RunningService running(*storage, options);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<RawConnection>(running.Port(), "127.0.0.1"));
        slow.back()->Send("GET /health HTTP/1.1\r\nHost: x\r\n");
    }
    // Another loopback address, counted apart from 127.0.0.1.
    RawConnection other(running.Port(), "127.0.0.2");
    ASSERT_TRUE(other.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string answer = other.Receive(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 2), "ok");
    // Four were admitted (whichever a worker took first) and wait for the
    // rest of their headers; every other one was told so and closed.
    int waiting = 0, refused = 0;
    for (const auto& connection : slow) {
        const std::string reply = connection->Receive(1s);
        // Admitted connections have no reply and are still open; refused ones got a 503 and are
        // closed. 4 + 296 accounts for all 300.
        if (reply.empty() && !connection->Closed()) {
            ++waiting;
        } else if (reply.rfind("HTTP/1.1 503", 0) == 0 && connection->Closed()) {
            ++refused;
            EXPECT_NE(reply.find("\r\n\r\nerror: busy: too many connections from your "
                                 "address\r\n"),
                      std::string::npos)
                << reply;
        }
    }
    EXPECT_EQ(waiting, 4);
    EXPECT_EQ(refused, 296);
}

// A connection whose headers stop coming is closed at headerTime, here 300 ms, and the service
// goes on answering.
TEST(SlowConnections, HeadersThatDoNotArriveInTimeEndTheConnection) {
    std::unique_ptr<Storage> storage = TestStorage();
    ServiceOptions options;
    options.admission.headerTime = 300ms;
    RunningService running(*storage, options);
    RawConnection slow(running.Port());
    // Only a request line, never finished.
    slow.Send("GET /health HTTP/1.1\r\n");
    const auto started = std::chrono::steady_clock::now();
    // No reply at all, and the connection is closed well before the 5 s wait ends.
    EXPECT_EQ(slow.Receive(5s), "");
    EXPECT_TRUE(slow.Closed());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    // A prompt connection afterwards is still answered.
    RawConnection prompt(running.Port());
    prompt.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(prompt.Receive(5s).rfind("HTTP/1.1 200", 0), 0u);
}

} // namespace
} // namespace torvik::server
