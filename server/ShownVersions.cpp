/*
 * Keeps the first cap versions of a copy in the comparator's order, using partial_sort so that
 * only the kept places are fully sorted.
 */
#include "server/ShownVersions.h"

#include <algorithm>

namespace torvik::server {

std::vector<VersionCount> MostReported(std::span<const VersionCount> versions, size_t cap) {
    std::vector<VersionCount> shown(versions.begin(), versions.end());
    const auto before = [](const VersionCount& a, const VersionCount& b) {
        return a.installations != b.installations ? a.installations > b.installations
                                                  : a.version > b.version;
    };
    // cap may exceed the count: with 3 versions and cap 5, kept is 3 and the whole copy is sorted.
    const size_t kept = std::min(cap, shown.size());
    std::partial_sort(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(kept), shown.end(),
                      before);
    shown.resize(kept);
    return shown;
}

} // namespace torvik::server
