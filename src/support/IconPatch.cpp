/*
 * Swaps one icon image inside an executable's bytes without changing the file's length.
 */
#include "support/IconPatch.h"

#include <algorithm>

namespace torvik {

std::variant<std::string, IconPatchFailure>
PatchIconImage(std::string fileBytes, const std::string& setupImage, const std::string& mainImage) {
    if (setupImage.empty()) {
        return IconPatchFailure{kMsgNoSetupIcon};
    }
    if (mainImage.empty()) {
        return IconPatchFailure{kMsgNoMainIcon};
    }
    if (setupImage.size() < mainImage.size()) {
        return IconPatchFailure{kMsgMainIconLarger};
    }
    const size_t at = fileBytes.find(setupImage);
    if (at == std::string::npos) {
        return IconPatchFailure{kMsgIconNotFound};
    }
    // A 766-byte setup image and a 744-byte main image leave 22 zero bytes after the new image, so
    // no byte after it moves.
    std::string padded = mainImage;
    padded.resize(setupImage.size(), '\0');
    std::copy(padded.begin(), padded.end(), fileBytes.begin() + static_cast<std::ptrdiff_t>(at));
    return fileBytes;
}

} // namespace torvik
