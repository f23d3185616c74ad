// Upgrade replies as the service (or anyone on the way) may send them, and
// the verification of a download against them: a reply whose sections do
// not describe the bytes must never pass, and one that names them exactly
// must.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Text.h"
#include "common/Utf8.h"
#include "protocol/Sha256.h"
#include "support/UpgradeReply.h"
#include "support/UpgradeVerification.h"

namespace {
const std::wstring kCheckUrl = L"http://127.0.0.1:1245/CheckUpdates.aspx?app=torvik_updater";

// Takes every well-formed signature: what is left to pass or fail is the
// reply's description of the bytes.
class AnySignature : public torvik::SignatureVerifier {
public:
    bool VerifySha256(const std::array<uint8_t, 32>&,
                      const std::array<uint8_t, 64>&) const override {
        return true;
    }
};
// Takes none.
class NoSignature : public torvik::SignatureVerifier {
public:
    bool VerifySha256(const std::array<uint8_t, 32>&,
                      const std::array<uint8_t, 64>&) const override {
        return false;
    }
};
// r = 1, s = 1.
const std::wstring kWellFormedSignature = L"3006020101020101";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring text = torvik::Utf8ToString(bytes);
    torvik::UpgradeReply reply = torvik::ReadUpgradeReply(torvik::TextToLines(text));
    (void)torvik::BuildNumberOf(reply.latestVersion);
    (void)torvik::UpgradeSizeText(reply.size);
    (void)torvik::GetFileNameFromUrl(reply.url);
    if (reply.url.find(L'\r') != std::wstring::npos) {
        std::abort(); // only the first line of "[url]" counts
    }
    // The input itself as the download: passes only with its own size and digest.
    const auto verdict = torvik::VerifyUpgradeDownload(reply, kCheckUrl, bytes, AnySignature());
    if (torvik::VerifyUpgradeDownload(reply, kCheckUrl, bytes, NoSignature()) ==
        torvik::UpgradeRefusal::None) {
        std::abort(); // nothing passes without the publisher's signature
    }
    const bool described =
        reply.size == static_cast<int32_t>(size) &&
        torvik::SameTextAscii(reply.sha256, torvik::WidenAscii(torvik::Sha256Hex(bytes)));
    if (verdict == torvik::UpgradeRefusal::None && !described) {
        std::abort();
    }
    reply.url = L"http://127.0.0.1/builds/a_setup.exe";
    reply.size = static_cast<int32_t>(size);
    reply.sha256 = torvik::WidenAscii(torvik::Sha256Hex(bytes));
    reply.signature = kWellFormedSignature;
    if (size > 0 && torvik::VerifyUpgradeDownload(reply, kCheckUrl, bytes, AnySignature()) !=
                        torvik::UpgradeRefusal::None) {
        std::abort();
    }
    return 0;
}
