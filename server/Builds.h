#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace torvik::server {

// A build of the program that the maker published for the self-upgrade.
struct PublishedBuild {
    std::string version;       // the program's version text: "2.1.0 build:346"
    std::string fileName;      // the last part of its download address
    int64_t size = 0;          // bytes
    std::string sha256;        // of the bytes, 64 lower-case hexadecimal digits
    std::string notes;         // release notes, lines joined with CR LF
    std::string signature;     // the publisher's ECDSA P-256 signature (DER); empty: none
    std::string publishedAt{}; // "yyyy-mm-dd hh:nn:ss", UTC; stamped by the storage
};

// The storage's part for the builds: the one published last is offered.
class Builds {
public:
    virtual ~Builds() = default;
    // Keeps the build and its bytes; one published before under the same
    // file name is replaced. Throws StorageError.
    virtual void PublishBuild(const PublishedBuild& build, const std::string& bytes) = 0;
    // The build published last; nothing before the first.
    virtual std::optional<PublishedBuild> LatestBuild() const = 0;
    // The bytes of a published build; nothing for an unknown file name.
    virtual std::optional<std::string> LoadBuildFile(const std::string& fileName) const = 0;
};

} // namespace torvik::server
