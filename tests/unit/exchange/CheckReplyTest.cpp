/*
 * These tests cover applying a check reply to the program list. ApplyReply reads sectioned lines,
 * updates each matching TProgramRecord, and reports counters, messages and a repaint to a
 * ReplyView. RecordingReplyView stores every view call so the tests can assert on it. Marking
 * executable details as sent is a separate step: ExecutablesWithDetails chooses the paths and
 * MarkDetailsSent updates the cache; the tests expect ApplyReply to mark nothing.
 * HoldsCheckSections, which decides whether a reply answers the check at all, and CounterLabelOf
 * formatting are tested here too.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "exchange/CheckReply.h"
#include "exchange/CheckRequest.h"
#include "fakes/FakeExecutableFacts.h"
#include "fakes/FakeFileSystem.h"
#include "platform/AnsiCodePage.h"

namespace torvik {
namespace {

// Records each call instead of drawing anything, so tests can inspect messages, popups, repaint
// count and counters.
class RecordingReplyView : public ReplyView {
public:
    std::vector<std::wstring> messages, popups;
    int repaints = 0;
    // Stays nullopt until ShowCounters is called, which lets a test tell whether counters were
    // shown at all.
    std::optional<CheckCounters> counters;
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PopupMsg(const std::wstring& text) override { popups.push_back(text); }
    void RepaintProgramList() override { ++repaints; }
    void ShowCounters(const CheckCounters& c) override { counters = c; }
};

class ApplyReplyTest : public ::testing::Test {
protected:
    TProgramRecord& Add(const std::wstring& name, const std::wstring& file,
                        const std::wstring& version = L"1.0.0 build:1") {
        lists.ProgramList.push_back(std::make_unique<TProgramRecord>());
        TProgramRecord& r = *lists.ProgramList.back();
        r.ProgramName = name;
        r.TargetExePath = L"C:\\Apps\\";
        r.TargetExeFilename = file;
        r.TargetExeVersion = version;
        return r;
    }
    // Returns recheck so a test can see whether ApplyReply replaced the "from before" value.
    std::wstring Apply(const std::vector<std::wstring>& lines) {
        ApplyReply(lines, {lists, false}, view, recheck);
        return recheck;
    }

    ProgramLists lists;
    testing::FakeFileSystem fs;
    testing::FakeExecutableFacts facts;
    Latin1CodePage ansi;
    // Built on the fake file system and facts; only the test of sent details uses it.
    TCachedLibrary cache{fs, facts, ansi};
    RecordingReplyView view;
    // Sentinel value: it stays unchanged when a reply holds no recheck text.
    std::wstring recheck = L"from before";
};

TEST_F(ApplyReplyTest, SetsStatusesAndCountsFromTheResults) {
    Add(L"Editor", L"editor.exe");
    Add(L"Viewer", L"viewer.exe");
    Add(L"Mine", L"mine.exe");
    Add(L"Plain", L"plain.exe", L"--");
    Add(L"Unknown", L"unknown.exe");
    TProgramRecord& excluded = Add(L"Excluded", L"excluded.exe");
    excluded.Status = ProgramStatus::Excluded;
    excluded.ServerVersion = L"old";
    excluded.ReceivedNotes = L"old notes";

    // In each results line the seventh field holds the status and the eighth the icon flag. The
    // five-field Viewer line is dropped with no message, as the empty messages check at 277 shows.
    const std::wstring recheck = Apply({
        L"[recheck_str]",
        L"  ask again later  ",
        L"[results]",
        // Names are matched ignoring letter case.
        L"EDITOR|Editor.EXE|2.0.0 build:7|00002.00000.00000.00007|http://e.example/|new!|1|1",
        L"Viewer|viewer.exe|1.0.0 build:1|x|http://v.example/||2|0",
        L"Mine|mine.exe|1.0.0 build:1|x|||3|0",
        L"Plain|plain.exe|9.0|x|||1|0",
        L"Excluded|excluded.exe|9.0|x|||1|0",
        L"Viewer|viewer.exe|too|few|fields",
        L"[community_results]",
        L"Editor|editor.exe|00002.00001.00000.00345|3",
        L"editor|EDITOR.exe|00002.00002.00000.00001|1",
        L"[total_points]",
        L"1234567",
    });
    // The recheck text is trimmed of surrounding spaces.
    EXPECT_EQ(recheck, L"ask again later");
    const TProgramRecord& editor = *lists.ProgramList[0];
    EXPECT_EQ(editor.Status, ProgramStatus::NewerVersion);
    EXPECT_EQ(editor.ServerVersion, L"2.0.0 build:7");
    EXPECT_EQ(editor.ReceivedUrl, L"http://e.example/");
    EXPECT_EQ(editor.ReceivedComments, L"new!");
    EXPECT_TRUE(editor.IconNeeded);
    // Community lines match by file name, ignoring case. A padded version such as
    // 00002.00001.00000.00345 is shown as 2.1.0 build:345. A count of 3 gives "3 users have" and a
    // count of 1 gives "1 user has", and the entries are joined with ", ".
    EXPECT_EQ(editor.ReceivedNotes, L"3 users have 2.1.0 build:345, 1 user has 2.2.0 build:1");
    EXPECT_EQ(lists.ProgramList[1]->Status, ProgramStatus::UpToDate);
    EXPECT_FALSE(lists.ProgramList[1]->IconNeeded);
    EXPECT_EQ(lists.ProgramList[2]->Status, ProgramStatus::OwnSubmission);
    // A version of "--" gives NoVersionInfo even though a result line answered it.
    EXPECT_EQ(lists.ProgramList[3]->Status, ProgramStatus::NoVersionInfo); // even when answered
    // A program with no result line becomes NotInDatabase, with "?" as its server version.
    EXPECT_EQ(lists.ProgramList[4]->Status, ProgramStatus::NotInDatabase);
    EXPECT_EQ(lists.ProgramList[4]->ServerVersion, L"?");
    // Excluded: not changed, apart from what every reply clears.
    EXPECT_EQ(excluded.Status, ProgramStatus::Excluded);
    // The server version is still taken from the result line and the notes are cleared; only the
    // status is kept.
    EXPECT_EQ(excluded.ServerVersion, L"9.0");
    EXPECT_EQ(excluded.ReceivedNotes, L"");

    ASSERT_TRUE(view.counters);
    EXPECT_EQ(view.counters->newVersions, 1);
    EXPECT_EQ(view.counters->upToDate, 1);
    EXPECT_EQ(view.counters->submissions, 1);
    EXPECT_EQ(view.counters->answered, 3 + 2); // results plus community lines
    EXPECT_EQ(view.counters->total, 1234567);
    EXPECT_EQ(view.repaints, 1);
    EXPECT_TRUE(view.messages.empty());
}

// An empty reply shows one message and changes nothing: not the recheck text, not the records, and
// no counters are shown.
TEST_F(ApplyReplyTest, AnEmptyReplyChangesNothing) {
    TProgramRecord& r = Add(L"Editor", L"editor.exe");
    r.Status = ProgramStatus::UpToDate;
    r.ServerVersion = L"1.0";
    EXPECT_EQ(Apply({}), L"from before");
    EXPECT_EQ(view.messages, std::vector<std::wstring>{L"No reply from server"});
    EXPECT_EQ(r.Status, ProgramStatus::UpToDate);
    EXPECT_EQ(r.ServerVersion, L"1.0");
    EXPECT_FALSE(view.counters);
}

TEST_F(ApplyReplyTest, TotalPointsMissingOrNotANumberCountAsZero) {
    for (const auto& reply : {std::vector<std::wstring>{L"[results]"},
                              std::vector<std::wstring>{L"[total_points]", L"many"}}) {
        // Reset so each loop iteration proves counters were shown again.
        view.counters.reset();
        Apply(reply);
        ASSERT_TRUE(view.counters);
        EXPECT_EQ(view.counters->total, 0);
    }
}

// Unknown codes are listed in first-seen order, each once (7 appears twice but is named once). The
// raw code is stored as the status and the line still counts as answered.
TEST_F(ApplyReplyTest, UnknownStatusesAreNamedInOneMessage) {
    for (const auto* name : {L"A", L"B", L"C", L"D"}) {
        Add(name, std::wstring(name) + L".exe");
    }
    Apply({L"[results]", L"A|A.exe|1|x|||7|0", L"B|B.exe|1|x|||9|0", L"C|C.exe|1|x|||7|0",
           L"D|D.exe|1|x|||0|0"});
    EXPECT_EQ(view.messages, std::vector<std::wstring>{L"Unknown status: 7, 9, 0"});
    EXPECT_EQ(lists.ProgramList[0]->Status, 7);
    EXPECT_EQ(lists.ProgramList[3]->Status, 0);
    EXPECT_EQ(view.counters->answered, 4);
}

// The non-numeric status "one" throws. A keeps the server version it read before the failure, but
// its status is still New and no counters are shown.
TEST_F(ApplyReplyTest, UnreadableFieldsEndTheApplicationKeepingWhatWasSet) {
    Add(L"A", L"a.exe");
    Add(L"B", L"b.exe");
    EXPECT_THROW(Apply({L"[results]", L"A|a.exe|2.0|x|u|c|1|0", L"B|b.exe|2.0|x|u|c|one|0"}),
                 TorvikError);
    EXPECT_EQ(lists.ProgramList[0]->ServerVersion, L"2.0");
    EXPECT_EQ(lists.ProgramList[0]->Status, ProgramStatus::New);
    EXPECT_FALSE(view.counters);

    // A non-numeric part in a community version, here "2.x", also throws.
    EXPECT_THROW(Apply({L"[community_results]", L"A|a.exe|2.x|4"}), TorvikError);
}

TEST_F(ApplyReplyTest, OnlyTheDetailsThatWentOutAreMarkedAsSent) {
    for (const wchar_t* exe :
         {L"C:\\Apps\\cached.exe", L"C:\\Apps\\before.exe", L"C:\\Apps\\excluded.exe"}) {
        facts.Add(exe).date = 45000.0;
        cache.CreateCachedRecord(exe);
    }
    // Cleared so the test can see which later step modifies the cache.
    cache.CacheModified = false;
    Add(L"Cached", L"cached.exe").FlagSendDetailsToServer = true;
    Add(L"Lost", L"lost.exe").FlagSendDetailsToServer = true;
    Add(L"Sent before", L"before.exe");
    TProgramRecord& excluded = Add(L"Excluded", L"excluded.exe");
    excluded.FlagSendDetailsToServer = true;
    excluded.Status = ProgramStatus::Excluded; // never sent, so its details never went

    // Applying a reply, a stored one after a rescan above all, marks nothing.
    Apply({L"[results]", L"Cached|cached.exe|2.0|x|||1|0"});
    // Applying the reply must leave the sent flag empty and the cache unmodified.
    EXPECT_EQ(cache.GetCachedRecordIdx(L"C:\\Apps\\cached.exe")->AlreadySentToServer, L"");
    EXPECT_FALSE(cache.CacheModified);

    // Picks the full paths of flagged records and skips the Excluded one. Lost is included even
    // though it has no cache record.
    const auto sent = ExecutablesWithDetails(lists.ProgramList);
    EXPECT_EQ(sent, (std::vector<std::wstring>{L"C:\\Apps\\cached.exe", L"C:\\Apps\\lost.exe"}));
    // Sets "1" only on the cache records it finds, marks the cache modified, and shows a popup
    // naming the file of each missing path.
    MarkDetailsSent(sent, cache, view);
    EXPECT_EQ(cache.GetCachedRecordIdx(L"C:\\Apps\\cached.exe")->AlreadySentToServer, L"1");
    EXPECT_EQ(cache.GetCachedRecordIdx(L"C:\\Apps\\before.exe")->AlreadySentToServer, L"");
    EXPECT_EQ(cache.GetCachedRecordIdx(L"C:\\Apps\\excluded.exe")->AlreadySentToServer, L"");
    EXPECT_TRUE(cache.CacheModified);
    EXPECT_EQ(view.popups, std::vector<std::wstring>{L"program not found in cache: lost.exe"});
}

// A reply answers the check only when some line is exactly one of the four section headers. A
// leading space or different letter case does not match, and a blank line before the header does
// no harm.
TEST(HoldsCheckSections, OnlyAReplyWithACheckSectionAnswersTheCheck) {
    const struct {
        std::vector<std::wstring> lines;
        bool holds;
    } cases[] = {
        {{L"[recheck_str]", L"later"}, true},
        {{L"[results]"}, true},
        {{L"", L"[community_results]"}, true},
        {{L"[total_points]", L"0"}, true},
        {{L"<html><head><title>Welcome</title></head>", L"<body>It works!</body></html>"}, false},
        {{L"[result]", L"ok"}, false},          // another mode's answer
        {{L" [results]", L"[Results]"}, false}, // headers the section reader does not match
        {{}, false},
    };
    for (const auto& c : cases) {
        // The first line labels a failing case.
        EXPECT_EQ(HoldsCheckSections(c.lines), c.holds) << (c.lines.empty() ? L"" : c.lines[0]);
    }
}

// Digits are grouped in threes with commas, and any count above zero is emphasised.
TEST(CounterLabel, GroupsDigitsAndEmphasisesCountsAboveZero) {
    EXPECT_EQ(CounterLabelOf(0).text, L"0");
    EXPECT_FALSE(CounterLabelOf(0).emphasised);
    EXPECT_EQ(CounterLabelOf(1234567).text, L"1,234,567");
    EXPECT_TRUE(CounterLabelOf(1).emphasised);
}

} // namespace
} // namespace torvik
