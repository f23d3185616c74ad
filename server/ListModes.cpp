/*
 * Registers the community list modes and the staff merge in a mode table; each handler turns form
 * fields into a reply. A handler first checks the fields' lengths with FieldFault, then parses its
 * choice field. It then calls a CommunityLists member through a member pointer, or
 * CommunityService::MergeSiteEntry, and answers a StorageError with an error reply. ListReply
 * writes each list as one section of "|"-joined rows.
 */
#include "server/ListModes.h"

#include <charconv>

#include "server/ProgramLines.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

constexpr const char* kStorageFault = "the list could not be read; please try again later";

// Only the exact texts "0", "1" and "2" are accepted; " 1" or "01" are not, as the order field is
// not trimmed.
std::optional<ListOrder> OrderOf(const std::string& text) {
    if (text == "0") {
        return ListOrder::Popularity;
    }
    if (text == "1") {
        return ListOrder::InputDate;
    }
    if (text == "2") {
        return ListOrder::Random;
    }
    return std::nullopt;
}

// One section of records: a row's names as they are (CommunityLists left
// out those a reply cannot carry), every other field defused.
std::string ListReply(const char* section, const std::vector<ListRow>& rows) {
    ReplyText reply;
    reply.Section(section);
    std::string line;
    for (const ListRow& row : rows) {
        line.clear();
        // The first row.names fields go out as they are and the rest through ReplyField, joined by
        // "|" with none before the first.
        for (size_t i = 0; i < row.fields.size(); ++i) {
            line += i == 0 ? "" : "|";
            line += i < row.names ? row.fields[i] : ReplyField(row.fields[i]);
        }
        // A line beginning with "[" would read as a section header.
        if (line.starts_with('[')) {
            // Only the first character is replaced, so "[x]" goes out as "(x]".
            line.front() = '(';
        }
        reply.Line(line);
    }
    return std::move(reply).Take();
}

} // namespace

ListModes::ListModes(CommunityLists& lists, CommunityService& community)
    : lists_(lists), community_(community) {}

// The handlers capture this, so the ListModes must outlive the map. A mode already present under
// the same name is replaced.
void ListModes::AddTo(std::map<std::string, ModeHandler>& modes) {
    const struct {
        const char* mode;
        OrderedList list;
        const char* section;
    } ordered[] = {
        {"search_programs", &CommunityLists::SearchPrograms, "results"},
        {"get_latest_comments", &CommunityLists::LatestComments, "latest_comments"},
        {"get_latest_updates", &CommunityLists::LatestUpdates, "latest_updates"},
        {"get_latest_urls", &CommunityLists::LatestUrls, "latest_urls"},
        {"get_pending_programs", &CommunityLists::ProgramsMissingUrls, "programs_missing_url"},
    };
    for (const auto& entry : ordered) {
        modes[entry.mode] = [this, list = entry.list, section = entry.section](
                                const FormFields& f) { return Ordered(f, list, section); };
    }
    modes["get_hippo_right"] = [this](const FormFields& f) {
        return Staff(f, &CommunityLists::SiteList, "hippo_right");
    };
    modes["get_hippo_left"] = [this](const FormFields& f) {
        return Staff(f, &CommunityLists::CatalogueList, "hippo_left");
    };
    modes["merge_hippo"] = [this](const FormFields& f) { return MergeSiteEntry(f); };
}

std::string ListModes::Ordered(const FormFields& fields, OrderedList list, const char* section) {
    if (const auto fault =
            FieldFault(fields, {{"filter", kMaxFilterBytes}, {"order", kMaxChoiceBytes}})) {
        return ErrorReply(*fault);
    }
    const std::optional<ListOrder> order = OrderOf(*Field(fields, "order"));
    if (!order) {
        return ErrorReply("the field order must be 0, 1 or 2");
    }
    try {
        // The filter is trimmed before the list is asked for; the order was checked above.
        return ListReply(section,
                         (lists_.*list)(std::string(Trim(*Field(fields, "filter"))), *order));
    } catch (const StorageError&) {
        return ErrorReply(kStorageFault);
    }
}

std::string ListModes::Staff(const FormFields& fields, StaffList list, const char* section) {
    if (const auto fault =
            FieldFault(fields, {{"filter", kMaxFilterBytes}, {"search_all", kMaxChoiceBytes}})) {
        return ErrorReply(*fault);
    }
    const std::string& all = *Field(fields, "search_all");
    // Exact texts only, as with the order; only "1" passes true.
    if (all != "0" && all != "1") {
        return ErrorReply("the field search_all must be 0 or 1");
    }
    try {
        return ListReply(section,
                         (lists_.*list)(std::string(Trim(*Field(fields, "filter"))), all == "1"));
    } catch (const StorageError&) {
        return ErrorReply(kStorageFault);
    }
}

std::string ListModes::MergeSiteEntry(const FormFields& fields) {
    if (const auto fault =
            FieldFault(fields, {{"hippo_id", kMaxIdBytes}, {"torvik_id", kMaxIdBytes}})) {
        return ErrorReply(*fault);
    }
    const std::string siteId(Trim(*Field(fields, "hippo_id")));
    const std::string programText(Trim(*Field(fields, "torvik_id")));
    int64_t programId = 0;
    // The whole trimmed text must be a decimal number above 0. "12a" fails the end check, "0" and
    // "-3" fail the sign check, and a number past int64_t's range gives an error code.
    const auto [end, error] =
        std::from_chars(programText.data(), programText.data() + programText.size(), programId);
    if (error != std::errc() || end != programText.data() + programText.size() || programId <= 0) {
        return ErrorReply("the field torvik_id is not a program's number");
    }
    try {
        switch (
            community_.MergeSiteEntry(InstallationField(fields).value_or(""), siteId, programId)) {
        case CommunityService::Merged::Done:
            // The client trims and lower-cases the whole reply and compares
            // it with "ok": no section.
            return "ok\r\n";
        case CommunityService::Merged::NotModerator:
            return ErrorReply("only moderators may merge programs");
        case CommunityService::Merged::NoSiteEntry:
            return ErrorReply("the download site's list has no entry of that id");
        case CommunityService::Merged::NoProgram:
            return ErrorReply("the catalogue has no program of that number");
        }
    } catch (const StorageError&) {
    }
    return ErrorReply("the merge could not be recorded; please try again later");
}

} // namespace torvik::server
