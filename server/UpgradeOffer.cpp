/*
 * Builds the reply a program gets when it asks for upgrades, and checks and prepares a build
 * before it is published. UpgradeCheckReply checks the application and the Host header, takes the
 * latest build from Builds, and writes its version, size, download address, release notes, SHA-256
 * and optional signature as ReplyText sections. NewPublishedBuild validates the file name, the
 * size and the signature, then brings the version and notes into the form the reply writes out.
 * Notes are stored with CR LF between lines because the reply splits them on exactly that pair.
 */
#include "server/UpgradeOffer.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// A host as a Host header may carry it: a name or an address, an optional
// port from 1 to 65535 (the program refuses a download address with any
// other); nothing that could end the address or start another.
bool IsPlainHost(std::string_view host) {
    // Group 3 holds the port digits. Five digits still allow values up to 99999, so the range is
    // checked after the match. The bracketed alternative takes an IPv6 literal.
    static const std::regex plain(R"(([A-Za-z0-9.\-]{1,253}|\[[0-9A-Fa-f:.]+\])(:([0-9]{1,5}))?)");
    std::match_results<std::string_view::const_iterator> parts;
    if (!std::regex_match(host.begin(), host.end(), parts, plain)) {
        return false;
    }
    if (!parts[3].matched) {
        return true;
    }
    // This cannot overflow because there are at most five digits. For example, "example.org:0" is
    // refused and "example.org:8080" passes.
    const int port = std::stoi(parts.str(3));
    return port >= 1 && port <= 65535;
}

std::string VersionText(std::string_view version) {
    static const std::regex withBuild(
        R"(([0-9]{1,9})\.([0-9]{1,9})\.([0-9]{1,9}) build:([0-9]{1,9}))");
    static const std::regex dotted(R"(([0-9]{1,9})\.([0-9]{1,9})\.([0-9]{1,9})\.([0-9]{1,9}))");
    std::match_results<std::string_view::const_iterator> parts;
    if (std::regex_match(version.begin(), version.end(), parts, withBuild) ||
        std::regex_match(version.begin(), version.end(), parts, dotted)) {
        return parts.str(1) + "." + parts.str(2) + "." + parts.str(3) + " build:" + parts.str(4);
    }
    throw std::invalid_argument("the version must read like 2.1.0 build:346 or 2.1.0.346");
}

// The notes with CR LF between lines, without a byte-order mark.
std::string NotesText(std::string_view notes) {
    if (notes.substr(0, 3) == "\xEF\xBB\xBF") {
        notes.remove_prefix(3);
    }
    std::string text;
    for (size_t i = 0; i < notes.size(); ++i) {
        // A lone CR, a lone LF and a CR LF pair each become one CR LF, so "a\rb\nc" becomes
        // "a\r\nb\r\nc".
        if (notes[i] == '\r' || notes[i] == '\n') {
            if (notes[i] == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n') {
                ++i;
            }
            text += "\r\n";
        } else {
            text += notes[i];
        }
    }
    // Only trailing breaks are dropped, so the reply ends without empty lines. Blank lines inside
    // the notes stay.
    while (text.size() >= 2 && text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::string HexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        // The high nibble comes first, so byte 0xA5 gives "a5".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xf]);
    }
    return hex;
}

} // namespace

std::string UpgradeCheckReply(const Builds& builds, std::string_view application,
                              std::string_view host, std::string_view scheme) {
    if (application != kUpgradeApplication) {
        return ErrorReply("no upgrades for this application");
    }
    if (!IsPlainHost(host)) {
        return ErrorReply("the request names no usable host");
    }
    const auto build = builds.LatestBuild();
    if (!build) {
        return ErrorReply("no build has been published");
    }
    ReplyText reply;
    reply.Section("latest version");
    reply.Line(build->version);
    reply.Section("size");
    reply.Line(std::to_string(build->size));
    reply.Section("url");
    // Any scheme other than "https" gives an http address. The host is used as sent, which is why
    // IsPlainHost must pass first.
    reply.Line(std::string(scheme == "https" ? "https" : "http") + "://" + std::string(host) + "/" +
               std::string(kBuildsFolder) + build->fileName);
    reply.Section("release notes");
    size_t start = 0;
    // When no CR LF remains, find returns npos and min turns it into the text's end. Moving start
    // two past that end stops the loop. For example, "a\r\nb" gives the lines "a" and "b", and
    // empty notes give none.
    while (start <= build->notes.size() && !build->notes.empty()) {
        const size_t end = std::min(build->notes.find("\r\n", start), build->notes.size());
        reply.Line(ReplyLineText(std::string_view(build->notes).substr(start, end - start)));
        start = end + 2;
    }
    reply.Section("sha256");
    reply.Line(build->sha256);
    if (!build->signature.empty()) {
        reply.Section("signature");
        reply.Line(HexOf(build->signature));
    }
    return std::move(reply).Take();
}

PublishedBuild NewPublishedBuild(std::string_view version, std::string_view fileName,
                                 const std::string& bytes, std::string_view notes,
                                 const std::string& signature) {
    // Windows drops a trailing dot from a name, so the program refuses to
    // download into a name that ends in one.
    static const std::regex safeName(R"([A-Za-z0-9_\-]([A-Za-z0-9._\-]{0,48}[A-Za-z0-9_\-])?)");
    // The name must be 1 to 50 characters, with no '.' at its start or end.
    if (!std::regex_match(fileName.begin(), fileName.end(), safeName)) {
        throw std::invalid_argument(
            "the file name must be 1 to 50 letters, digits, '.', '_' or '-', not beginning "
            "or ending with '.'");
    }
    if (bytes.empty()) {
        throw std::invalid_argument("the build's file is empty");
    }
    // The program reads the announced size as a 32-bit integer.
    if (bytes.size() > 0x7fffffffu) {
        throw std::invalid_argument("the build's file is larger than 2 GiB");
    }
    // A signature is optional. When one is given, it must parse as a DER-encoded P-256 signature,
    // and the reply then carries its bytes as lower-case hex.
    if (!signature.empty() && !P256SignatureFromDer(signature)) {
        throw std::invalid_argument(
            "the signature is no ECDSA P-256 signature in DER form (openssl dgst -sha256 -sign)");
    }
    return {.version = VersionText(version),
            .fileName = std::string(fileName),
            .size = static_cast<int64_t>(bytes.size()),
            .sha256 = Sha256Hex(bytes),
            .notes = NotesText(notes),
            .signature = signature};
}

} // namespace torvik::server
