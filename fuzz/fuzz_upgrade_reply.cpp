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
    const auto verdict = torvik::VerifyUpgradeDownload(reply, kCheckUrl, bytes);
    const bool described =
        reply.size == static_cast<int32_t>(size) &&
        torvik::SameTextAscii(reply.sha256, torvik::WidenAscii(torvik::Sha256Hex(bytes)));
    if (verdict == torvik::UpgradeRefusal::None && !described) {
        std::abort();
    }
    reply.url = L"http://127.0.0.1/builds/a_setup.exe";
    reply.size = static_cast<int32_t>(size);
    reply.sha256 = torvik::WidenAscii(torvik::Sha256Hex(bytes));
    if (torvik::VerifyUpgradeDownload(reply, kCheckUrl, bytes) != torvik::UpgradeRefusal::None) {
        std::abort();
    }
    return 0;
}
