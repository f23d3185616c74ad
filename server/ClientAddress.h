#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace torvik::server {

// Who sent a request, for the limits kept per client.
//
// The connection's address, unless the connection comes from a proxy the
// operator listed: then the last address of X-Forwarded-For that is not one
// of those proxies (each proxy appends the address it received from, so the
// addresses before that one are whatever the client chose to write). A
// header from anyone else is ignored.
std::string ClientAddress(const std::string& connectionAddress, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// The key the limits count under: an IPv4 address as it is, an IPv6 address
// by its /64 network, which one subscriber usually holds whole, so that
// drawing a fresh address from it does not escape the limits. Text that is
// no address is its own key.
std::string AddressKey(const std::string& address);

} // namespace torvik::server
