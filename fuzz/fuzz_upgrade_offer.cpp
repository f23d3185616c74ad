// The upgrade check's reply names its download on the host of the request's
// Host header, which any client (or anyone on the way) sets, and a build's
// version, file name and notes come from whoever publishes it. Whatever
// they hold, the reply is one error line, or the client reads back from it
// the build as published, offered on the host it asked, so that it passes
// the client's own checks of the download.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "ServiceReplyCheck.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "platform/SignatureVerifier.h"
#include "server/UpgradeOffer.h"
#include "support/UpgradeReply.h"
#include "support/UpgradeVerification.h"

namespace {

using namespace torvik::server;

// One published build, as the storage hands it over.
class OneBuild : public Builds {
public:
    void PublishBuild(const PublishedBuild& build, const std::string&) override { build_ = build; }
    std::optional<PublishedBuild> LatestBuild() const override { return build_; }
    std::optional<std::string> LoadBuildFile(const std::string&) const override {
        return std::nullopt;
    }

private:
    std::optional<PublishedBuild> build_;
};

} // namespace

// A well-formed signature (r = s = 1) and a verifier that takes any: what is
// fuzzed here is the rest of the offer.
const std::string kSignature("\x30\x06\x02\x01\x01\x02\x01\x01", 8);
struct AnySignature : torvik::SignatureVerifier {
    bool VerifySha256(const std::array<uint8_t, 32>&,
                      const std::array<uint8_t, 64>&) const override {
        return true;
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const char* const names[] = {"host", "version", "file", "notes", "bytes", "application"};
    std::map<std::string, std::string> fields{{"application", std::string(kUpgradeApplication)}};
    torvik::fuzz::FillFields(fields, input, names);

    OneBuild builds;
    try {
        const PublishedBuild build = NewPublishedBuild(
            fields["version"], fields["file"], fields["bytes"], fields["notes"], kSignature);
        for (size_t i = 0; i < build.notes.size(); ++i) {
            const bool paired =
                build.notes[i] == '\r'
                    ? i + 1 < build.notes.size() && build.notes[i + 1] == '\n'
                    : build.notes[i] != '\n' || (i > 0 && build.notes[i - 1] == '\r');
            if (!paired) {
                std::abort(); // a line break other than CR LF
            }
        }
        builds.PublishBuild(build, fields["bytes"]);
    } catch (const std::invalid_argument& e) {
        if (std::string(e.what()).empty()) {
            std::abort();
        }
    }
    const std::string reply = UpgradeCheckReply(builds, fields["application"], fields["host"]);
    if (reply.rfind("error: ", 0) == 0) {
        torvik::fuzz::ExpectSafeReply(reply, {});
        return 0;
    }
    const auto build = builds.LatestBuild();
    if (!build || fields["application"] != kUpgradeApplication) {
        std::abort(); // an offer without a build, or for another program
    }
    const torvik::UpgradeReply read =
        torvik::ReadUpgradeReply(torvik::TextToLines(torvik::Utf8ToString(reply)));
    const std::wstring checkUrl = L"http://" + torvik::Utf8ToString(fields["host"]) +
                                  L"/CheckUpdates.aspx?app=torvik_updater";
    if (read.latestVersion != torvik::WidenAscii(build->version) ||
        read.size != static_cast<int32_t>(fields["bytes"].size()) ||
        read.sha256 != torvik::WidenAscii(build->sha256) ||
        torvik::GetFileNameFromUrl(read.url) != torvik::WidenAscii(build->fileName) ||
        torvik::VerifyUpgradeDownload(read, checkUrl, fields["bytes"], AnySignature()) !=
            torvik::UpgradeRefusal::None) {
        std::abort();
    }
    return 0;
}
