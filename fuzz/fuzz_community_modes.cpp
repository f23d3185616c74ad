// The community modes and lists take their fields from any client, and
// what one user posts is shown to others. Whatever the fields, each reply must be one
// error line or sections that the client's screening passes and reads as
// written, and a page id must read back to the key it was made of.
//
// Building the service (schema, views) costs far more than an input: one
// service serves a number of inputs before a fresh one is built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RecycledWorld.h"
#include "ServiceReplyCheck.h"
#include "server/CommunityModes.h"
#include "server/ListModes.h"
#include "server/ProgramPageId.h"
#include "server/ReplyText.h"
#include "server/SqlStorage.h"

namespace {

using namespace torvik::server;

constexpr size_t kInputsPerWorld = 64;

constexpr const char* kUser = "user_FUZZ";

struct World {
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    CheckService checks{*storage};
    CommunityService community{*storage, checks};
    CommunityModes modes{community};
    CommunityLists lists{*storage, checks};
    ListModes listModes{lists, community};
    std::map<std::string, ModeHandler> handlers;
    World() {
        storage->AddAccount({.name = "Fuzz", .moderator = true, .installation = kUser});
        listModes.AddTo(handlers);
    }
};

void ExpectSafe(const std::string& reply) {
    torvik::fuzz::ExpectSafeReply(
        reply, {"[community_notes]", "[product_url]", "[download_url]", "[filehippo_url]",
                "[filehippo_version]", "[program_id_enc]", "[new_versions]", "[popularity]",
                "[reply]", "[search_result]", "[results]", "[latest_comments]", "[latest_updates]",
                "[latest_urls]", "[programs_missing_url]", "[hippo_right]", "[hippo_left]",
                "[pending_version]", "[pending_urls]"});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = torvik::fuzz::RecycledWorld<World, kInputsPerWorld>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The fields, separated by NUL bytes, in this order.
    const char* const names[] = {
        "program_name", "exe_filename", "username",       "comment",          "tags",
        "product_url",  "download_url", "program_exe_fn", "program_exe_path", "program_details",
        "filter",       "order",        "search_all",     "hippo_id",         "torvik_id",
        "version",      "urls_id"};
    FormFields fields{{"header", std::string(kUser) + "#Windows"}};
    torvik::fuzz::FillFields(fields, input, names);

    SqlStorage* storage = world.storage.get();
    CommunityModes& modes = world.modes;
    // What the lists show: the posted program also in the catalogue and on
    // the download site's list, under the fuzzed names (an import refuses
    // empty ones).
    if (!fields["program_name"].empty() && !fields["exe_filename"].empty()) {
        storage->ImportCatalogue({{.programName = fields["program_name"],
                                   .exeFilename = fields["exe_filename"],
                                   .latestVersion = "1.0",
                                   .productUrl = fields["product_url"],
                                   .downloadUrl = "",
                                   .comments = "",
                                   .hasIcon = false}});
        storage->ImportSiteEntries({{.id = "s1",
                                     .programName = fields["program_name"],
                                     .programUrl = fields["product_url"],
                                     .version = fields["tags"],
                                     .nameAndVersion = fields["comment"],
                                     .inputDate = fields["username"],
                                     .updatedDate = fields["download_url"]}});
    }
    ExpectSafe(modes.PostNote(fields));
    ExpectSafe(modes.GetNotes(fields));
    ExpectSafe(modes.Search(fields));
    for (const auto& decide :
         {&CommunityModes::ApproveVersion, &CommunityModes::ApproveUrls, &CommunityModes::Reject}) {
        const std::string reply = (modes.*decide)(fields);
        if (!reply.empty()) {
            ExpectSafe(reply);
        }
    }
    ExpectSafe(modes.GetNotes(fields));

    for (const auto& [mode, handler] : world.handlers) {
        ExpectSafe(handler(fields));
    }
    ExpectSafe(modes.GetNotes(fields));

    const std::string& id = fields["program_name"];
    if (const auto key = ReadProgramPageId(id)) {
        std::string upper = id;
        for (char& c : upper) {
            c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (ProgramPageId(key->first, key->second) != upper) {
            std::abort();
        }
    }
    return 0;
}
