/*
 * These tests cover the community lists exchange. CommunityListRequest builds a form whose fields,
 * read back through FieldsOf, begin with build and header, followed by mode and either filter and
 * order or filter and search_all. CommunityListRows reads only the section belonging to the chosen
 * list and places fields into columns. CommunityListLinkRows decides which rows show links,
 * LayoutOf describes each list's columns, and MergeHippoRequest with MergeAccepted covers the
 * merge exchange.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exchange/CommunityLists.h"
#include "fakes/ScriptedTransport.h"

namespace torvik {
namespace {

using ::testing::ElementsAre;
using testing::FieldsOf;
using ::testing::IsEmpty;

// One table row: the list, the query given to it, and the fields expected after build and header.
struct RequestCase {
    CommunityList list;
    CommunityListQuery query;
    std::vector<std::wstring> fields; // after "build" and "header"
};

TEST(CommunityListRequestTest, ModeThenFilterAndOrderOrSearchAll) {
    // Only the OnlineSearch case expects its filter trimmed of spaces and tabs; the others send it
    // as given, '|' included. DownloadSite and Catalogue send search_all from the flag instead of
    // order.
    const RequestCase cases[] = {
        {CommunityList::OnlineSearch,
         {L"  grep tool \t", 2, true},
         {L"mode=search_programs", L"filter=grep tool", L"order=2"}},
        {CommunityList::LatestComments,
         {L"  grep ", 0, false},
         {L"mode=get_latest_comments", L"filter=  grep ", L"order=0"}},
        {CommunityList::LatestUpdates,
         {L"", 1, false},
         {L"mode=get_latest_updates", L"filter=", L"order=1"}},
        {CommunityList::LatestUrls,
         {L"a|b", 2, false},
         {L"mode=get_latest_urls", L"filter=a|b", L"order=2"}},
        {CommunityList::MissingUrls,
         {L" x ", 1, false},
         {L"mode=get_pending_programs", L"filter= x ", L"order=1"}},
        {CommunityList::DownloadSite,
         {L" zip ", 2, true},
         {L"mode=get_hippo_right", L"filter= zip ", L"search_all=1"}},
        {CommunityList::Catalogue,
         {L"zip", 0, false},
         {L"mode=get_hippo_left", L"filter=zip", L"search_all=0"}},
    };
    for (const RequestCase& c : cases) {
        // Every request must begin with these two fields, taken from the first two arguments at
        // 429.
        std::vector<std::wstring> expected{L"build=67", L"header=user_T#W"};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(FieldsOf(CommunityListRequest(L"67", L"user_T#W", c.list, c.query)), expected)
            << c.fields[0];
    }
}

TEST(CommunityListRowsTest, FieldsGoToTheirColumns) {
    const std::vector<std::wstring> reply{
        L"[other]",
        L"x|y",
        L"[results]",
        L" a | b |c|d|e| http://example.org/app/ ",
        L"",
        L"n|f.exe|1.0|2026-12-01|7|https://secure.example/",
        L"[latest_updates]",
        L"u|v|w|http://u.example|2026-12-02 10:00:00|3",
    };
    EXPECT_THAT(CommunityListRows(CommunityList::OnlineSearch, reply),
                ElementsAre(ElementsAre(L"a", L"b", L"c", L"e", L"d", L"example.org/app"),
                            ElementsAre(L"n", L"f.exe", L"1.0", L"7", L"2026-12-01",
                                        L"https://secure.example")));
    // The LatestUpdates row keeps its six fields in order, with its http URL as sent.
    EXPECT_THAT(CommunityListRows(CommunityList::LatestUpdates, reply),
                ElementsAre(ElementsAre(L"u", L"v", L"w", L"http://u.example",
                                        L"2026-12-02 10:00:00", L"3")));
    // No section for this list, so no rows come back.
    EXPECT_THAT(CommunityListRows(CommunityList::LatestComments, reply), IsEmpty());
}

// Rows are padded to seven cells with empty strings and cut after the seventh field. Catalogue
// reads the [hippo_left] section.
TEST(CommunityListRowsTest, AShortLineLeavesEmptyCellsAndALongOneIsCut) {
    const std::vector<std::wstring> reply{L"[latest_urls]", L"only a name",
                                          L"n|e|v|p|d|s|9|surplus", L"[hippo_left]", L"12|Zip"};
    EXPECT_THAT(CommunityListRows(CommunityList::LatestUrls, reply),
                ElementsAre(ElementsAre(L"only a name", L"", L"", L"", L"", L"", L""),
                            ElementsAre(L"n", L"e", L"v", L"p", L"d", L"s", L"9")));
    EXPECT_THAT(CommunityListRows(CommunityList::Catalogue, reply),
                ElementsAre(ElementsAre(L"12", L"Zip", L"", L"", L"", L"", L"")));
}

// Only a URL a moderator approved is a link; one that waits, or a row of a
// service that does not say, shows as plain text.
TEST(CommunityListLinkRowsTest, OnlyApprovedRowsHaveLinks) {
    // The eighth field is the approval mark. "approved", alone or with spaces around it, makes the
    // row a link; "pending", a missing field, or "Approved" with a capital letter does not. A
    // LatestUpdates row gains no link from an extra field.
    const std::vector<std::wstring> reply{L"[latest_urls]",
                                          L"n|e|v|http://p|http://d|s|9|approved",
                                          L"n|e|v|http://p|http://d|s|9|pending",
                                          L"n|e|v|http://p|http://d|s|9",
                                          L"n|e|v|http://p|http://d|s|9| approved ",
                                          L"n|e|v|http://p|http://d|s|9|Approved",
                                          L"[latest_updates]",
                                          L"u|v|w|http://u.example|2026-12-02 10:00:00|3|approved"};
    EXPECT_THAT(CommunityListLinkRows(CommunityList::LatestUrls, reply),
                ElementsAre(true, false, false, true, false));
    EXPECT_THAT(CommunityListLinkRows(CommunityList::LatestUpdates, reply), ElementsAre(false));
    EXPECT_THAT(LayoutOf(CommunityList::LatestUrls).linkColumns, ElementsAre(3, 4));
}

TEST(CommunityListLayoutTest, EveryListHasAColumnPerField) {
    // Checks every list: each must have as many columns as fields, and its urlColumn must fall
    // below the column count. The mode labels a failure.
    for (const CommunityList list : kCommunityLists) {
        const CommunityListLayout& layout = LayoutOf(list);
        EXPECT_EQ(layout.columns.size(), layout.fields.size()) << layout.mode;
        EXPECT_LT(layout.urlColumn, static_cast<int>(layout.columns.size())) << layout.mode;
    }
}

TEST(MergeHippoTest, IdsStandBeforeTheModeAndOnlyOkIsAccepted) {
    // Here the two ids come before mode, unlike in the list requests.
    EXPECT_THAT(FieldsOf(MergeHippoRequest(L"67", L"user_T#W", L"h7", L"t9")),
                ElementsAre(L"build=67", L"header=user_T#W", L"hippo_id=h7", L"torvik_id=t9",
                            L"mode=merge_hippo"));
    EXPECT_TRUE(MergeAccepted(L"ok"));
    // "ok" is accepted whatever its letter case and surrounding whitespace, line breaks included.
    // Any other text, or an empty reply, is refused.
    EXPECT_TRUE(MergeAccepted(L" OK\r\n"));
    EXPECT_FALSE(MergeAccepted(L"ok\r\nbut not merged"));
    EXPECT_FALSE(MergeAccepted(L"The program is merged already"));
    EXPECT_FALSE(MergeAccepted(L""));
}

} // namespace
} // namespace torvik
