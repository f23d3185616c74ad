/*
 * Rewrites one icon image inside an executable. It reads both icon groups' images at the index and
 * builds patched file bytes with PatchIconImage. It then tries an atomic replace of the file
 * repeatedly, pausing through the injected wait between tries. Every failure path shows a dialog
 * and returns false.
 */
#include "support/ChangeIcon.h"

#include "support/IconPatch.h"

namespace torvik {
namespace {
constexpr int kReplaceAttempts = 11;
constexpr unsigned kRetryDelayMs = 1000;
} // namespace

bool IconChanger::ChangeIcon(const std::wstring& exeFile, int index) const {
    const std::string setupImage =
        resources_.IconImage(exeFile, kSetupIconGroup, index).value_or(std::string());
    const std::string mainImage =
        resources_.IconImage(exeFile, kMainIconGroup, index).value_or(std::string());
    auto patched =
        PatchIconImage(fs_.ReadFile(exeFile).value_or(std::string()), setupImage, mainImage);
    if (const auto* failure = std::get_if<IconPatchFailure>(&patched)) {
        dialogs_.ShowPlainDialog(failure->message);
        return false;
    }
    const std::string& bytes = std::get<std::string>(patched);
    // The pause runs only between attempts: 11 attempts give at most 10 waits of 1000 ms, and no
    // wait happens when wait_ is empty.
    for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
        if (fs_.WriteFileAtomic(exeFile, bytes)) {
            return true;
        }
        if (attempt < kReplaceAttempts && wait_) {
            wait_(kRetryDelayMs);
        }
    }
    dialogs_.ShowPlainDialog(kMsgCouldNotUpdate);
    return false;
}

} // namespace torvik
