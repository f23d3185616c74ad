#pragma once
#include <string>
#include <string_view>

#include "server/Builds.h"

namespace torvik::server {

// The application name of the program's upgrade check.
inline constexpr std::string_view kUpgradeApplication = "torvik_updater";
// Where the builds are downloaded from, below the service's root.
inline constexpr std::string_view kBuildsFolder = "builds/";

// The reply of "CheckUpdates.aspx": sections "[latest version]", "[size]",
// "[url]", "[release notes]", "[sha256]" and, for a signed build,
// "[signature]" (its DER signature in hexadecimal) of the build published
// last, its address on host (the request's Host header, "127.0.0.1:1245")
// with scheme ("https" when a proxy in front took the request over TLS, so
// that the download stays on it). "error: ..." for another application,
// an unusable host or no build.
std::string UpgradeCheckReply(const Builds& builds, std::string_view application,
                              std::string_view host, std::string_view scheme = "http");

// A build for PublishBuild, its size and digest taken from bytes. The
// version is "1.2.3 build:4" or "1.2.3.4" (kept as the former); the file
// name is what a download address may end in: 1 to 50 letters, digits,
// ".", "_" or "-", not beginning or ending with "."; the signature, when there is
// one, is an ECDSA P-256 signature in DER as `openssl dgst -sha256 -sign`
// writes it (whether it signs these bytes is for the program to find out:
// the service does not hold the publisher's key). Throws
// std::invalid_argument with the reason.
PublishedBuild NewPublishedBuild(std::string_view version, std::string_view fileName,
                                 const std::string& bytes, std::string_view notes,
                                 const std::string& signature = {});

} // namespace torvik::server
