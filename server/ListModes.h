#pragma once
#include <map>
#include <string>

#include "server/CommunityLists.h"
#include "server/CommunityService.h"
#include "server/FormFields.h"

namespace torvik::server {

// The modes of "versionchecker.aspx" behind the community pages: the
// online search, the latest comments, updates and URLs, the programs
// missing URLs, and the staff's lists of the download site's entries and of
// the catalogue with the merge of one into the other. Each list is one
// section of "|"-separated records in the client's field order; every
// user's text in it is defused (ReplyField).
class ListModes {
public:
    // How long a filter, an id or a choice ("order", "search_all") may be,
    // in bytes.
    static constexpr size_t kMaxFilterBytes = 1024;
    static constexpr size_t kMaxIdBytes = 100;
    static constexpr size_t kMaxChoiceBytes = 16;

    ListModes(CommunityLists& lists, CommunityService& community);

    // Registers every mode under its name.
    void AddTo(std::map<std::string, ModeHandler>& modes);

    std::string MergeSiteEntry(const FormFields& fields);

private:
    using OrderedList = std::vector<ListRow> (CommunityLists::*)(const std::string&, ListOrder);
    using StaffList = std::vector<ListRow> (CommunityLists::*)(const std::string&, bool);
    std::string Ordered(const FormFields& fields, OrderedList list, const char* section);
    std::string Staff(const FormFields& fields, StaffList list, const char* section);

    CommunityLists& lists_;
    CommunityService& community_;
};

} // namespace torvik::server
