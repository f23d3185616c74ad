#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/AccountModes.h"
#include "server/AddressSlots.h"
#include "server/AdmittingServer.h"
#include "server/CheckService.h"
#include "server/CommunityModes.h"
#include "server/CommunityService.h"
#include "server/FormFields.h"
#include "server/GrowthQuota.h"
#include "server/ListModes.h"
#include "server/ProgramLines.h"
#include "server/ReceiverQuota.h"

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace torvik::server {

// What one request may carry and how the server treats connections.
struct ServiceOptions {
    size_t maxBodyBytes = 4u * 1024 * 1024;      // a request body past this is refused
    size_t maxInflatedBytes = 16u * 1024 * 1024; // a program list inflating past this too
    ProgramLineLimits lines;
    size_t maxIconBytes = 128u * 1024; // an uploaded icon's PNG bytes
    uint32_t maxIconSide = 256;        // and its width and height in pixels
    size_t threads = 64; // one per open keep-alive connection, so room for many clients
    // Per client address: the workers its connections may hold and how soon
    // their headers must arrive (AdmittingServer), and what its checks may
    // add to the storage (GrowthQuota), and the crash reports and feedback
    // it may have stored (ReceiverQuota), with what is kept of them in all.
    AdmissionLimits admission;
    // Checks of one address under way at once: a refused check costs its
    // inflating and reading as a recorded one does, so a flood on every
    // connection of an address would otherwise take every core.
    size_t checksPerAddress = 2;
    GrowthLimits growth;
    ReceiverLimits receivers;
    // Proxies in front of the service: their X-Forwarded-For names the
    // client (ClientAddress), and their connections are not counted
    // against their own address.
    std::vector<std::string> trustedProxies;
    size_t keepAliveRequests = 1000;
    int keepAliveSeconds = 5;
    int readWriteSeconds = 10;
    std::string buildOfPages = "0"; // shown on the pages when no "b=" is given
    // Holds back every reply of "versionchecker.aspx" this long, so that a
    // client's waiting, cancelling and responsiveness can be tested against
    // a slow service. Zero in production.
    std::chrono::milliseconds replyDelay{0};
    // Changes one byte of every build served, so that a client's refusal
    // of a damaged download can be tested. Off in production.
    bool corruptBuilds = false;
    // Holds back every build served this long, so that a download lasts
    // while a client is closed. Zero in production.
    std::chrono::milliseconds buildDelay{0};
    // The work of the account passwords' hashes; tests lower it.
    PasswordCost passwordCost = PasswordCost::Interactive();
    // The clock of the limits counted over time (failed logins, growth,
    // crash reports and feedback per address); tests move it on by hand.
    LoginThrottle::Clock clock = [] { return std::chrono::steady_clock::now(); };
};

// The service's HTTP side: the routes (paths matched ignoring letter case,
// under the site root and under "/torviksoftware/"), the modes of
// "versionchecker.aspx", the pages, and the server's limits and error
// handlers. Handlers parse, call the domain and format the reply.
class HttpService {
public:
    // The accounts' modes and the community lists reach the storage
    // directly: no in-memory view holds what they read.
    HttpService(CheckService& checks, CommunityService& community, Storage& storage,
                ServiceOptions options);

    // Registers everything on server.
    void Configure(httplib::Server& server);

    // The reply text of one "versionchecker.aspx" request from the client
    // address (every failure is an "error: ..." line).
    std::string VersionChecker(const FormFields& fields, const std::string& client = "");

    // The admission limits of the server that serves this service, with
    // the trusted proxies exempt.
    AdmissionLimits Admission() const;

private:
    std::string CheckForUpdates(const FormFields& fields, const std::string& client);
    // The request's client address (ClientAddress).
    std::string ClientOf(const httplib::Request& request) const;
    std::string UploadIcon(const FormFields& fields);

    CheckService& checks_;
    Storage& storage_;
    CommunityService& community_;
    ServiceOptions options_;
    CommunityModes communityModes_;
    AccountModes accountModes_;
    CommunityLists lists_;
    ListModes listModes_;
    AddressSlots checking_;
    GrowthQuota growth_;
    ReceiverQuota receivers_;
    std::map<std::string, ClientModeHandler> modes_;
};

// A std::regex that matches path letter-case-blind, at the site root or
// under "/torviksoftware/".
std::string SitePathPattern(const std::string& path);

} // namespace torvik::server
