// The client's check against the real service on loopback: the request the
// program builds, the service's reply, and the program's reading of it.
#include <httplib.h>

#include <gtest/gtest.h>

#include "HttplibTransport.h"
#include "RunningService.h"
#include "TempDir.h"
#include "TestStorage.h"
#include "common/ProcessFlags.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "exchange/CheckReply.h"
#include "exchange/CheckRequest.h"
#include "fakes/FakeExecutableFacts.h"
#include "fakes/FakePlatform.h"
#include "inventory/VersionText.h"
#include "platform/AnsiCodePage.h"
#include "platform/posix/PosixFileSystem.h"
#include "server/DemoCatalogue.h"
#include "server/SqlStorage.h"
#include "service/ServiceTransport.h"
#include "ui/CheckFlow.h"
#include "ui/ProgramListModel.h"

namespace torvik::server {
namespace {

// A ReplyView for the fixture's checks: it keeps every message and only the latest counters, and
// ignores popups and repaints, so a test can read back what ApplyReply reported.
class NoView : public ReplyView {
public:
    std::vector<std::wstring> messages;
    CheckCounters counters;
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PopupMsg(const std::wstring&) override {}
    void RepaintProgramList() override {}
    void ShowCounters(const CheckCounters& c) override { counters = c; }
};

class CheckExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo catalogue goes into storage before the service is started on it, and the port
        // the service listens on is kept for Check.
        storage->ImportCatalogue(DemoCatalogue());
        running = std::make_unique<RunningService>(*storage);
        port = running->Port();
    }
    // Appends a record as a scan leaves it, with a fixed path, date and size. The version text is
    // built from the four numbers, e.g. 1, 2, 3, 4 gives "1.2.3 build:4". A negative v1 gives "--"
    // instead, the form of a program without version.
    void Add(ProgramLists& lists, const std::wstring& name, const std::wstring& file, int v1,
             int v2, int v3, int vb) {
        lists.ProgramList.push_back(std::make_unique<TProgramRecord>());
        TProgramRecord& r = *lists.ProgramList.back();
        r.ProgramName = name;
        r.TargetExePath = L"C:\\Program Files\\Demo\\";
        r.TargetExeFilename = file;
        r.TargetExeVersion1 = v1, r.TargetExeVersion2 = v2, r.TargetExeVersion3 = v3;
        r.TargetExeVersionB = vb;
        r.TargetExeVersion = v1 < 0 ? L"--"
                                    : std::to_wstring(v1) + L"." + std::to_wstring(v2) + L"." +
                                          std::to_wstring(v3) + L" build:" + std::to_wstring(vb);
        r.TargetExeDateM = 45000.5;
        r.TargetExeSize = 1234;
    }
    // One check of the published list by the installation of userId.
    std::wstring Check(ProgramLists& lists, const std::wstring& userId) {
        // A new transport on each call reads port afresh, so changing the fixture's port sends the
        // next check to another service.
        HttplibTransport transport(port);
        // The form carries build "67", a header made of the installation id followed by
        // '#'-separated Windows fields, and the program lines built from the list against the
        // programs folder.
        const auto reply = transport.Post(
            L"http://127.0.0.1/VersionChecker.aspx",
            CheckForUpdatesRequest(L"67", userId + L"#Windows NT 10.00.19045#10#0#19045",
                                   CheckProgramLines(lists.ProgramList, L"C:\\Program Files")));
        std::wstring recheck;
        // ApplyReply writes what the reply says into the records of lists and into view, and
        // leaves the reply's recheck text in recheck, which Check returns.
        ApplyReply(reply.lines, {lists, false}, view, recheck);
        return recheck;
    }

    std::unique_ptr<Storage> storage = TestStorage();
    std::unique_ptr<RunningService> running;
    int port = 0;
    PosixFileSystem fs; // the cache is not touched: no details are sent
    testing::FakeExecutableFacts facts;
    Latin1CodePage ansi;
    TCachedLibrary cache{fs, facts, ansi};
    NoView view;
};

// Six records against the demo catalogue. DEMO TOOL differs from the catalogue's name only in
// case, Demo Beta uses Demo App's file in other case, Foo|Bar has a '|' in its name, and No
// Version has v1 = -1.
TEST_F(CheckExchange, TheCatalogueDecidesEachStatus) {
    ProgramLists lists;
    Add(lists, L"Demo App", L"scanfix_app.exe", 1, 2, 3, 4);
    Add(lists, L"DEMO TOOL", L"scanfix_tool.exe", 10, 0, 2, 100);
    Add(lists, L"Demo Beta", L"Scanfix_App.exe", 1, 2, 3, 4);
    Add(lists, L"Something Else", L"else.exe", 3, 0, 0, 0);
    Add(lists, L"No Version", L"scanfix_tool.exe", -1, 0, 0, 0);
    Add(lists, L"Foo|Bar", L"foobar.exe", 1, 0, 0, 0);

    EXPECT_EQ(Check(lists, L"user_AAAAAAAAAAAAAAAAAAAA_2026-12-10 10:00:00.000"),
              L"Not in the database yet");
    // One status per record, in the order added. On a failure the program name is printed, which
    // tells which record differed.
    const int32_t expected[] = {1, 2, 3, 4, 5, 4};
    for (size_t i = 0; i < lists.ProgramList.size(); ++i) {
        EXPECT_EQ(lists.ProgramList[i]->Status, expected[i]) << lists.ProgramList[i]->ProgramName;
    }
    // Demo App's newer catalogue version comes back as text in the program's own form, together
    // with the catalogue's link.
    EXPECT_EQ(lists.ProgramList[0]->ServerVersion, L"1.3.0 build:0");
    EXPECT_EQ(lists.ProgramList[0]->ReceivedUrl, L"https://example.org/demo-app");
    EXPECT_EQ(view.counters.newVersions, 1);
    EXPECT_EQ(view.counters.upToDate, 1);
    EXPECT_EQ(view.counters.submissions, 1);
    EXPECT_EQ(view.counters.total, 1);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CheckExchange, UsersSeeTheNewerVersionsOthersReported) {
    ProgramLists early, ahead;
    Add(early, L"Demo App", L"scanfix_app.exe", 1, 2, 3, 4);
    Add(ahead, L"Demo App", L"scanfix_app.exe", 2, 0, 0, 7);
    // Order matters: ahead's check records 2.0.0 build 7 first, and early's later check, which is
    // behind, finds it in its notes.
    Check(ahead, L"user_BBBBBBBBBBBBBBBBBBBB_2026-12-10 10:00:00.000");
    Check(early, L"user_CCCCCCCCCCCCCCCCCCCC_2026-12-10 10:00:00.000");
    EXPECT_EQ(early.ProgramList[0]->ReceivedNotes, L"1 user has 2.0.0 build:7");
    // These are the counters of early's check, the last one made.
    EXPECT_EQ(view.counters.answered, 2);
}

// Two service instances on one database answer as one: what a check through
// either records shows in the community results of the other's next check.
TEST_F(CheckExchange, TwoInstancesOnOneDatabaseSeeEachOthersReportsAtOnce) {
    // Two storages open one database file in a temporary directory, and the catalogue is imported
    // through the first only. Whatever the second answers, it can only have from the shared
    // database.
    const testing::TempDir dir;
    const std::string database = SharedTestDatabase(dir.Native());
    const auto first = SqlStorage::OpenDatabase(database);
    const auto second = SqlStorage::OpenDatabase(database);
    first->ImportCatalogue(DemoCatalogue());
    const RunningService one(*first), two(*second);
    // Switches Check to an instance by setting the fixture's port, which Check reads on each call.
    const auto checkThrough = [&](const RunningService& instance, ProgramLists& lists,
                                  const std::wstring& userId) {
        port = instance.Port();
        Check(lists, userId);
    };
    ProgramLists ahead, early, later;
    Add(ahead, L"Demo App", L"scanfix_app.exe", 2, 0, 0, 7);
    Add(early, L"Demo App", L"scanfix_app.exe", 1, 2, 3, 4);
    Add(later, L"Demo App", L"scanfix_app.exe", 3, 1, 0, 0);
    // ahead reports through one and early reads it through two. Then later reports 3.1.0 through
    // two, and early, checking through one, sees both versions, each reported once.
    checkThrough(one, ahead, L"user_EEEEEEEEEEEEEEEEEEEE_2026-12-10 10:00:00.000");
    checkThrough(two, early, L"user_FFFFFFFFFFFFFFFFFFFF_2026-12-10 10:00:00.000");
    EXPECT_EQ(early.ProgramList[0]->ReceivedNotes, L"1 user has 2.0.0 build:7");
    checkThrough(two, later, L"user_GGGGGGGGGGGGGGGGGGGG_2026-12-10 10:00:00.000");
    checkThrough(one, early, L"user_FFFFFFFFFFFFFFFFFFFF_2026-12-10 10:00:00.000");
    EXPECT_EQ(early.ProgramList[0]->ReceivedNotes,
              L"1 user has 3.1.0 build:0, 1 user has 2.0.0 build:7")
        << "as often reported: the higher first";
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CheckExchange, TheDemoCommunityShowsInTheCommunityStatus) {
    // SetUp already started a service; a new one over the seeded storage replaces it, and the port
    // follows it.
    SeedDemoCommunity(*storage);
    running = std::make_unique<RunningService>(*storage); // reads the data afresh
    port = running->Port();
    ProgramLists lists;
    Add(lists, L"Demo App", L"scanfix_app.exe", 1, 2, 3, 4);
    Add(lists, L"Demo Tool", L"scanfix_tool.exe", 10, 0, 2, 100);
    Check(lists, L"user_DDDDDDDDDDDDDDDDDDDD_2026-12-10 10:00:00.000");
    EXPECT_EQ(lists.ProgramList[0]->ReceivedNotes, L"2 users have 2.0.0 build:0");
    EXPECT_EQ(lists.ProgramList[1]->ReceivedNotes, L"1 user has 10.1.0 build:0");
    EXPECT_EQ(lists.ProgramList[1]->Status, 2) << "the catalogue still decides the status";
}

// The main window's part: the check flow over the real service, the list
// model showing each published program's status text.
class ListView : public CheckView, public ProgramListViewRefill {
public:
    // Stands in for the main window: each repaint refills the model from the lists with the flow's
    // recheck text, and ClearItems empties the model.
    ListView(const ProgramLists& lists, const std::wstring& url) : lists_(lists), url_(url) {}
    ProgramListModel model;
    // Set once the flow is built. RefillProgramList dereferences it, so it must be set before the
    // check starts.
    const CheckFlow* flow = nullptr;
    std::vector<std::wstring> messages;

    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PopupMsg(const std::wstring&) override {}
    void RepaintProgramList() override { RefillProgramList(); }
    void ShowCounters(const CheckCounters&) override {}
    // The flow's requests go to this URL, which carries the running service's port.
    std::wstring ServiceUrl() override { return url_; }
    bool PrivacyWarningDisabled() override { return true; }
    bool ShowRawReplies() override { return false; }
    void ShowPrivacyWarning() override {}
    void ShowPleaseWait(const std::wstring&) override {}
    void HidePleaseWait() override {}
    void SetLastCheckText(const std::wstring&) override {}
    void ShowMyProgramsPage() override {}
    void SetStartChecking() override {}
    void RestoreStart() override {}
    void StartLateCheckTimer() override {}
    void StopLateCheckTimer() override {}
    void SaveSettings() override {}
    void BeginUpdate() override {}
    void ClearItems() override { model.Clear(); }
    void RefillProgramList() override {
        model.SetRecheckText(flow->RecheckText);
        model.Refill(lists_.ProgramList);
    }
    void EndUpdate() override {}

private:
    const ProgramLists& lists_;
    std::wstring url_;
};

// Builds the inventory the way a scan hands it to a check.
class DemoScan : public InventoryScan {
public:
    // handOver is what RescanPrograms calls once the temporary list is filled, just before it
    // returns true.
    DemoScan(ProgramLists& lists, std::function<void()> handOver)
        : lists_(lists), handOver_(std::move(handOver)) {}
    bool ScanLockHeld() const override { return false; }
    bool RescanPrograms() override {
        // Four programs: Demo App and Demo Tool under their own names, Demo Tool's file under the
        // name Photo Archive, and Sketch Pad with "--" for its version.
        const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> demo[] = {
            {L"Demo App", L"scanfix_app.exe", L"1.2.3 build:4"},
            {L"Demo Tool", L"scanfix_tool.exe", L"10.0.2 build:100"},
            {L"Photo Archive", L"scanfix_tool.exe", L"10.0.2 build:100"},
            {L"Sketch Pad", L"fx_no_version.exe", L"--"}};
        for (const auto& [name, file, version] : demo) {
            // AddProgramTemp returns the index of the new record in TempProgramList, and the
            // version text and its four numbers are set on that record.
            TProgramRecord& r =
                *lists_.TempProgramList[lists_.AddProgramTemp(name, L"C:\\Demo\\", file)];
            r.TargetExeVersion = version;
            SplitVersion123B(version, r.TargetExeVersion1, r.TargetExeVersion2, r.TargetExeVersion3,
                             r.TargetExeVersionB);
        }
        handOver_();
        return true;
    }

private:
    ProgramLists& lists_;
    std::function<void()> handOver_;
};

TEST_F(CheckExchange, TheCheckFlowShowsEachProgramsStatus) {
    // Process-wide flags are cleared before the flow reads them.
    AppClosing = CancelRequested = BuildingForCheck = false;
    ProgramLists lists;
    HttplibTransport transport(port);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/VersionChecker.aspx";
    ListView view(lists, url);
    // The scan's hand-over needs the flow, which is built after the scan, so the lambda reaches it
    // through this pointer, set before the check starts.
    CheckFlow* flowPointer = nullptr;
    DemoScan scan(lists, [&] { flowPointer->ApplyLastReplyToTempList(); });
    testing::FakeClock clock;
    testing::TempDir dir;
    // Built from the fixture's file system and cache, the fake clock, the scan and view, build
    // "67", a fixed installation id, the programs folder and a reply file in a temporary
    // directory.
    CheckFlow flow(
        {transport,
         fs,
         clock,
         lists,
         cache,
         scan,
         view,
         L"67",
         [] { return std::wstring(L"user_DDDDDDDDDDDDDDDDDDDD_2026-12-10 10:00:00.000#W"); },
         L"C:\\Program Files",
         dir.Path("updater_lastreply.ini"),
         {},
         [](uint64_t) { return 0.0; },
         [](double) { return std::wstring(); }},
        view);
    flowPointer = &flow;
    view.flow = &flow;
    // Runs one whole check: the scan's hand-over applies the last reply to the temporary list, and
    // each repaint refills the model.
    flow.CheckForUpdates_Now();
    EXPECT_TRUE(view.messages.empty());
    ASSERT_EQ(view.model.Count(), 4u);
    // The status texts: Demo App's newer catalogue version, Demo Tool up to date, Photo Archive
    // unknown to the service, and an empty cell for Sketch Pad, which has no version.
    const wchar_t* expected[] = {L"1.3.0 build:0", L"up to date", L"Not in the database yet", L""};
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(view.model.CellText(row, ProgramListModel::kStatus), expected[row]) << row;
    }
}

} // namespace
} // namespace torvik::server
