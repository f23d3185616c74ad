// The feedback receiver takes its fields from anyone. Whatever they hold:
// the reply is "feedback_ok", one "warning: " line or one "error: " line;
// and what it took is stored as sent (a NUL byte shown as U+FFFD), so that
// the stored feedback reads back field for field.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "RecycledWorld.h"
#include "ServiceReplyCheck.h"
#include "server/Receivers.h"
#include "server/SqlStorage.h"

namespace {

using namespace torvik::server;

struct World {
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
};

std::string Shown(std::string text) {
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
        text.replace(at, 1, "\xEF\xBF\xBD");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = torvik::fuzz::RecycledWorld<World, 64>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Fields are split at the byte 0x01 here, so that a NUL byte can be
    // one of their bytes, as in a multipart form.
    const char* const names[] = {"comments", "name", "username", "email", "version", "program_id"};
    FormFields fields;
    size_t start = 0;
    for (const char* name : names) {
        if (start > input.size()) {
            break;
        }
        const size_t end = std::min(input.find('\x01', start), input.size());
        fields[name] = std::string(input.substr(start, end - start));
        start = end + 1;
    }
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1797000000));
    // Within the client's share; none dropped for room (64 inputs a world).
    const Intake intake{[] { return std::optional<std::string>(); }, 1000};
    const std::string reply = ReceiveFeedback(*world.storage, fields, now, intake);
    if (reply == "feedback_ok") {
        Feedback last;
        world.storage->ForEachFeedback([&](const Feedback& f) {
            if (f.id > last.id) {
                last = f;
            }
        });
        if (last.receivedAt != "2026-12-11 14:40:00" || last.name != Shown(fields["name"]) ||
            last.username != Shown(fields["username"]) || last.email != Shown(fields["email"]) ||
            last.comments != Shown(fields["comments"]) ||
            last.version != Shown(fields["version"]) ||
            last.programId != Shown(fields["program_id"])) {
            std::abort(); // stored otherwise than sent
        }
        return 0;
    }
    if (reply.rfind("warning: ", 0) == 0) {
        if (reply.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    if (reply.rfind("error: ", 0) != 0) {
        std::abort();
    }
    torvik::fuzz::ExpectSafeReply(reply, {});
    return 0;
}
