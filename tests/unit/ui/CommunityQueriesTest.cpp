/*
 * Tests for CommunityQueries, which posts mode-specific forms for several community lists and
 * fills the view's rows from the reply section that matches. FakeCommunityView keeps each list's
 * filter, order, search-all flag, rows and selected row index in maps, keyed by list. The
 * fixture's callbacks record popups, opened addresses and chosen programs. The transport's
 * whilePosting hook records whether the please-wait panel was visible during each post. `debug` is
 * read through a lambda, so a test can change it after construction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "common/Error.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScriptedTransport.h"
#include "ui/CommunityQueries.h"

namespace torvik {
namespace {

using ::testing::ElementsAre;
using testing::FieldsOf;
using ::testing::IsEmpty;
using Rows = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::wstring>;

class FakeCommunityView : public CommunityView {
public:
    // Read with operator[], so a list a test never set yields an empty filter, order 0 and false,
    // and gains an entry in the map.
    std::map<CommunityList, std::wstring> filters;
    std::map<CommunityList, int> orders;
    std::map<CommunityList, bool> searchAll;
    std::map<CommunityList, Rows> rows;
    std::map<CommunityList, int> selected; // row index
    bool pleaseWait = false;

    std::wstring FilterText(CommunityList list) override { return filters[list]; }
    int OrderIndex(CommunityList list) override { return orders[list]; }
    bool SearchAll(CommunityList list) override { return searchAll[list]; }
    int RowCount(CommunityList list) override { return static_cast<int>(rows[list].size()); }
    void SetRows(CommunityList list, const Rows& newRows) override { rows[list] = newRows; }
    // No entry means nothing is selected. A stored index past the end of the list's rows makes
    // at() throw std::out_of_range.
    std::optional<std::vector<std::wstring>> SelectedRow(CommunityList list) override {
        const auto it = selected.find(list);
        if (it == selected.end()) {
            return std::nullopt;
        }
        return rows[list].at(static_cast<size_t>(it->second));
    }
    void ShowPleaseWait(const std::wstring&) override { pleaseWait = true; }
    void HidePleaseWait() override { pleaseWait = false; }
};

class CommunityQueriesTest : public ::testing::Test {
protected:
    CommunityQueriesTest() {
        transport.whilePosting = [this] { waitedWhilePosting.push_back(view.pleaseWait); };
    }

    std::vector<std::wstring> SentFields(size_t request = 0) {
        auto fields = FieldsOf(transport.forms.at(request));
        // Assumes the form has at least the build and header fields, which every request carries
        // first.
        fields.erase(fields.begin(), fields.begin() + 2); // build and header
        return fields;
    }

    testing::FakeDialogs dialogs;
    testing::ScriptedTransport transport;
    FakeCommunityView view;
    bool debug = false;
    std::vector<bool> waitedWhilePosting;
    std::vector<std::wstring> popups, opened, selectedPrograms;
    // Aggregate order: dialogs, popup sink, debug query, program selection, address opener, then
    // the transport with its URL, build, header and an empty slot.
    CommunityQueries queries{{dialogs,
                              [this](const std::wstring& text) { popups.push_back(text); },
                              [this] { return debug; },
                              [this](const std::wstring& name, const std::wstring& exe) {
                                  selectedPrograms.push_back(name + L"/" + exe);
                              },
                              [this](const std::wstring& address) { opened.push_back(address); },
                              {transport,
                               [] { return std::wstring(L"http://svc/v.aspx"); },
                               L"67",
                               [] { return std::wstring(L"user_T#W"); },
                               {}}},
                             view};
};

TEST_F(CommunityQueriesTest, AQueryFillsItsListFromItsSection) {
    // The spaces around "zip" must be trimmed from the sent filter.
    view.filters[CommunityList::OnlineSearch] = L" zip ";
    view.orders[CommunityList::OnlineSearch] = 2;
    transport.answers.push_back(
        Lines{L"[results]", L"Zip Tool|zip.exe|9.1|2026-12-01|4|http://zip.example/"});
    queries.Query(CommunityList::OnlineSearch);

    EXPECT_EQ(transport.urls.at(0), L"http://svc/v.aspx");
    EXPECT_THAT(SentFields(), ElementsAre(L"mode=search_programs", L"filter=zip", L"order=2"));
    // The panel was visible while posting and hidden once the reply was applied.
    EXPECT_THAT(waitedWhilePosting, ElementsAre(true));
    EXPECT_FALSE(view.pleaseWait);
    EXPECT_THAT(view.rows[CommunityList::OnlineSearch],
                ElementsAre(ElementsAre(L"Zip Tool", L"zip.exe", L"9.1", L"4", L"2026-12-01",
                                        L"zip.example")));
    EXPECT_THAT(dialogs.messages, IsEmpty());
}

TEST_F(CommunityQueriesTest, TheDebugSettingShowsTheReplyFirst) {
    debug = true;
    view.searchAll[CommunityList::DownloadSite] = true;
    transport.answers.push_back(Lines{L"[hippo_right]", L"7|Zip|zip.example|Zip 9|d|u"});
    queries.Query(CommunityList::DownloadSite);
    // The filter is sent even when empty, and search_all=1 is sent because the flag is set for
    // this list.
    EXPECT_THAT(SentFields(), ElementsAre(L"mode=get_hippo_right", L"filter=", L"search_all=1"));
    // In debug mode the raw reply lines, joined by "\r\n", go to a dialog before the rows are
    // filled.
    EXPECT_THAT(dialogs.messages, ElementsAre(L"[hippo_right]\r\n7|Zip|zip.example|Zip 9|d|u"));
    EXPECT_EQ(view.RowCount(CommunityList::DownloadSite), 1);
}

TEST_F(CommunityQueriesTest, APageLoadsOnlyWhileItsListIsEmpty) {
    transport.answers.push_back(Lines{L"[latest_urls]", L"A|a.exe|1|p|d|s|1"});
    queries.PageShown(CommunityList::LatestUrls);
    queries.PageShown(CommunityList::LatestUrls);
    EXPECT_EQ(transport.forms.size(), 1u) << "shown a second time, the page keeps its rows";

    transport.answers.push_back(Lines{L"[latest_urls]"});
    // Query, unlike PageShown, posts even though the list already has rows. A section with no
    // lines empties the list.
    queries.Query(CommunityList::LatestUrls);
    EXPECT_THAT(view.rows[CommunityList::LatestUrls], IsEmpty()) << "Refresh always asks";
}

TEST_F(CommunityQueriesTest, AFailedQueryKeepsTheRowsAndHidesThePanel) {
    view.rows[CommunityList::LatestComments] = {{L"kept"}};
    // Three answers, one per call: an error line, a transport failure and the scripted cancel.
    transport.answers = {Lines{L"error: the database is down"},
                         testing::ScriptedTransport::Failure{L"Wininet error # 12029", 12029},
                         true};
    EXPECT_THROW(queries.Query(CommunityList::LatestComments), TorvikError);
    EXPECT_FALSE(view.pleaseWait);
    EXPECT_THROW(queries.Query(CommunityList::LatestComments), ServiceTransportError);
    EXPECT_FALSE(view.pleaseWait);
    // The cancel returns without throwing, and each of the three calls still hides the panel.
    queries.Query(CommunityList::LatestComments); // cancelled by the user
    EXPECT_FALSE(view.pleaseWait);
    EXPECT_THAT(view.rows[CommunityList::LatestComments], ElementsAre(ElementsAre(L"kept")));
}

TEST_F(CommunityQueriesTest, MergeNeedsARowOfEachListAndShowsTheAnswer) {
    view.rows[CommunityList::DownloadSite] = {{L"h1", L"Zip"}, {L"h2", L"Tar"}};
    view.rows[CommunityList::Catalogue] = {{L"t5", L"Zip Tool"}};
    view.selected[CommunityList::Catalogue] = 0;
    // A Catalogue row alone is not enough. With nothing selected in DownloadSite, no request is
    // posted.
    queries.Button6Click();
    EXPECT_THAT(transport.forms, IsEmpty()) << "nothing selected on the right";

    view.selected[CommunityList::DownloadSite] = 1;
    transport.answers = {Lines{L" OK "}, Lines{L"Already merged with Zip"}};
    queries.Button6Click();
    // The ids are the first column of the selected DownloadSite row (index 1, so "h2") and of the
    // Catalogue row.
    EXPECT_THAT(SentFields(), ElementsAre(L"hippo_id=h2", L"torvik_id=t5", L"mode=merge_hippo"));
    // A reply of " OK " counts as success and goes to the popup unchanged, spaces and all. Any
    // other reply goes to a dialog instead.
    EXPECT_THAT(popups, ElementsAre(L" OK "));
    EXPECT_THAT(dialogs.messages, IsEmpty());
    queries.Button6Click();
    EXPECT_THAT(dialogs.messages, ElementsAre(L"Already merged with Zip"));
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(CommunityQueriesTest, AChosenRowSelectsItsProgram) {
    view.rows[CommunityList::MissingUrls] = {{L"Zip Tool", L"zip.exe", L"9"}, {L"Lonely"}};
    view.rows[CommunityList::Catalogue] = {{L"t5", L"Zip Tool", L"zip.exe"}};
    view.selected[CommunityList::Catalogue] = 0;
    queries.ProgramChosen(CommunityList::MissingUrls); // no selection yet
    // A Catalogue row starts with an id, so choosing it selects no program.
    queries.ProgramChosen(CommunityList::Catalogue);   // an id, no program
    view.selected[CommunityList::MissingUrls] = 0;
    queries.ProgramChosen(CommunityList::MissingUrls);
    view.selected[CommunityList::MissingUrls] = 1;
    // A row with only a name selects that name with an empty exe, giving "Lonely/".
    queries.ProgramChosen(CommunityList::MissingUrls);
    EXPECT_THAT(selectedPrograms, ElementsAre(L"Zip Tool/zip.exe", L"Lonely/"));
    EXPECT_THAT(transport.forms, IsEmpty());
}

TEST_F(CommunityQueriesTest, VisitWebsiteOpensOnlyWebAddresses) {
    view.rows[CommunityList::OnlineSearch] = {
        {L"A", L"a.exe", L"1", L"1", L"d", L"zip.example/download"},
        {L"B", L"b.exe", L"1", L"1", L"d", L"https://b.example"},
        {L"C", L"c.exe", L"1", L"1", L"d", L""},
        {L"D", L"d.exe", L"1", L"1", L"d", L"file:///C:/Windows/notepad.exe"},
        {L"E", L"e.exe"},
    };
    for (int row = 0; row < 5; ++row) {
        view.selected[CommunityList::OnlineSearch] = row;
        queries.VisitWebsite();
    }
    EXPECT_THAT(opened, ElementsAre(L"http://zip.example/download", L"https://b.example"));
}

// The URLs of "Latest URLs": a moderator's approved ones are links, those
// still waiting (anyone may have proposed them) are plain text that no
// click opens.
TEST_F(CommunityQueriesTest, OnlyApprovedUrlsOfTheLatestUrlsAreLinks) {
    transport.answers.push_back(Lines{
        L"[latest_urls]",
        L"Zip|zip.exe|9|https://zip.example/|zip.example/dl|d|4|approved",
        L"Bad|bad.exe|1|http://evil.example/|http://evil.example/dl|d|1|pending",
        L"Old|old.exe|1|http://old.example/|http://old.example/dl|d|1",
        L"Odd|odd.exe|1|file:///C:/Windows/notepad.exe||d|1|approved",
    });
    queries.Query(CommunityList::LatestUrls);
    ASSERT_EQ(view.rows[CommunityList::LatestUrls].size(), 4u);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 8; ++column) {
            queries.CellClicked(CommunityList::LatestUrls, row, column);
        }
    }
    EXPECT_THAT(opened, ElementsAre(L"https://zip.example/", L"http://zip.example/dl"));
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestUrls, 0, 3), L"https://zip.example/");
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestUrls, 0, 0), std::nullopt) << "a name";
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestUrls, 1, 3), std::nullopt) << "pending";
    // A negative row, and a list that holds no URLs, also yield no link.
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestUrls, -1, 3), std::nullopt);
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestComments, 0, 3), std::nullopt);

    // A new reply replaces what the rows link to.
    transport.answers.push_back(
        Lines{L"[latest_urls]", L"Zip|zip.exe|9|https://zip.example/|zip.example/dl|d|4|pending"});
    queries.Query(CommunityList::LatestUrls);
    EXPECT_EQ(queries.LinkAt(CommunityList::LatestUrls, 0, 3), std::nullopt);
}

} // namespace
} // namespace torvik
