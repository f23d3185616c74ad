/*
 * Works out which client a request counts as for the per-client limits, and the key those limits
 * count it under. ClientAddress reads X-Forwarded-For only when the connection comes from a listed
 * proxy, and walks the header from the right past further listed proxies. AddressKey then turns
 * IPv4-mapped IPv6 text into plain IPv4 and every other IPv6 address into its /64 network.
 */
#include "server/ClientAddress.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <arpa/inet.h>

namespace torvik::server {
namespace {

// Strips spaces and tabs from both ends, so "a, b" yields the hops "a" and "b"; other whitespace
// is kept.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool Listed(const std::vector<std::string>& addresses, std::string_view address) {
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

} // namespace

std::string ClientAddress(const std::string& connectionAddress, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (!Listed(trustedProxies, connectionAddress)) {
        return connectionAddress;
    }
    // From the right: the nearest hop first.
    std::string_view rest = forwardedFor;
    while (!rest.empty()) {
        const size_t comma = rest.rfind(',');
        const std::string_view hop =
            Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        // Empty hops, as from "a,,b" or a trailing comma, are skipped rather than returned.
        if (hop.empty()) {
            continue;
        }
        if (!Listed(trustedProxies, hop)) {
            return std::string(hop);
        }
    }
    // The header was empty or every hop in it was listed, so the proxy's own address stands.
    return connectionAddress;
}

std::string AddressKey(const std::string& address) {
    std::array<unsigned char, 16> bytes{};
    // Text without a colon is never IPv6, and text inet_pton rejects is returned unchanged as its
    // own key.
    if (address.find(':') == std::string::npos ||
        inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) {
        return address;
    }
    // An IPv4 address written as IPv6 ("::ffff:a.b.c.d") is that IPv4 address.
    static constexpr std::array<unsigned char, 12> kMapped{0, 0, 0, 0, 0,    0,
                                                           0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMapped.begin(), kMapped.end(), bytes.begin())) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, bytes.data() + 12, text, sizeof(text));
        return text;
    }
    // Zeroing the last 8 bytes keeps the /64 prefix: for 2001:db8:1:2:3:4:5:6 the key is
    // "2001:db8:1:2::/64".
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, bytes.data(), text, sizeof(text));
    return std::string(text) + "/64";
}

} // namespace torvik::server
