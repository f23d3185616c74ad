// Crash reports come from any client. Any body must be judged without harm:
// a report is stored only when the answer says so, and then once, within
// its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "server/Receivers.h"
#include "server/SqlStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto storage = torvik::server::SqlStorage::InMemory();
    size_t before = 0;
    storage->ForEachCrashReport([&](const torvik::server::CrashReport&) { ++before; });
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    // Every report within the client's share, none dropped for room.
    const torvik::server::Intake intake{[] { return std::optional<std::string>(); }, SIZE_MAX};
    const auto reply = torvik::server::ReceiveCrashReport(*storage, body,
                                                          std::chrono::system_clock::now(), intake);
    size_t after = 0;
    storage->ForEachCrashReport([&](const torvik::server::CrashReport& r) {
        ++after;
        if (r.exception.size() > 8192 || r.report.size() > 512 * 1024) {
            std::abort();
        }
    });
    if (after != before + (reply.status == 200 ? 1 : 0)) {
        std::abort();
    }
    return 0;
}
