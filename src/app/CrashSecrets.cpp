/*
 * One process-wide list behind a Guarded lock: RememberSecret adds each non-empty text once, and
 * RememberedSecrets hands back a copy.
 */
#include "app/CrashSecrets.h"

#include <algorithm>

#include "common/Guarded.h"

namespace torvik::app {
namespace {

Guarded<std::vector<std::wstring>>& Secrets() {
    static Guarded<std::vector<std::wstring>> secrets;
    return secrets;
}

} // namespace

void RememberSecret(const std::wstring& secret) {
    if (secret.empty()) {
        return;
    }
    Secrets().With([&](std::vector<std::wstring>& all) {
        if (std::find(all.begin(), all.end(), secret) == all.end()) {
            all.push_back(secret);
        }
    });
}

std::vector<std::wstring> RememberedSecrets() {
    // Returns a copy taken under the lock, so the caller can scan it while other threads keep
    // adding.
    return Secrets().With([](const std::vector<std::wstring>& all) { return all; });
}

} // namespace torvik::app
