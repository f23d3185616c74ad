// The version check through the program's own request component (WinInet)
// against a loopback server that answers once and then stays silent: the
// component's time-out must leave the last reply, its file, the statuses and
// the unsent details as they were.
#include <gtest/gtest.h>

#include <windows.h>

#include "WinTestSupport.h"
#include "common/ProcessFlags.h"
#include "common/Text.h"
#include "inventory/FileDates.h"
#include "net/LoopbackServer.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32InternetApi.h"
#include "platform/win32/Win32Locale.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32System.h"
#include "service/IEHttp.h"
#include "service/IEHttpTransport.h"
#include "ui/CheckFlow.h"
#include "unit/fakes/FakeExecutableFacts.h"

namespace torvik {
namespace {

using wintest::LoopbackServer;

// The folder every scanned executable sits in. The cache rows and the facts are both keyed by this
// folder plus the file name, so the scan, the facts and SentMark must all build the same path.
constexpr wchar_t kFolder[] = L"C:\\Apps\\";

// Builds TempProgramList as the real scan does for these executables: each
// gets its cached row, and its details are to be sent until the row says
// they went.
class ProgramsScan : public InventoryScan {
public:
    // Keeps references only: the fixture owns the lists and the cache, and it declares both before
    // this scan.
    ProgramsScan(ProgramLists& lists, TCachedLibrary& cache) : lists_(lists), cache_(cache) {}
    std::vector<std::wstring> names;
    std::function<void()> handOver;

    bool ScanLockHeld() const override { return false; }
    // Rebuilds the temp list from names on every call. "Editor" becomes file "editor.exe" with the
    // cache key kFolder + "editor.exe". A row is created when none exists yet, so a program seen
    // for the first time has its details flagged unless its new row already says "1". The method
    // ends with handOver, so Start must set handOver before the flow rescans.
    bool RescanPrograms() override {
        lists_.TempProgramList.clear();
        for (const auto& name : names) {
            const std::wstring file = LowerCaseAscii(name) + L".exe";
            const size_t i = lists_.AddProgramTemp(name, kFolder, file);
            TProgramRecord& r = *lists_.TempProgramList[i];
            r.TargetExeVersion = L"1.0.0 build:0";
            r.TargetExeDetails = L"[CompanyName]\r\nTorvik Test\r\n";
            TCachedLibraryRecord* row = cache_.GetCachedRecordIdx(kFolder + file);
            if (row == nullptr) {
                row = &cache_.CreateCachedRecord(kFolder + file);
            }
            // Only the exact mark "1" clears the flag. An empty mark, as on a newly created row,
            // leaves the details to be sent.
            r.FlagSendDetailsToServer = row->AlreadySentToServer != L"1";
        }
        handOver();
        return true;
    }

private:
    ProgramLists& lists_;
    TCachedLibrary& cache_;
};

// Records the messages and the last-check texts that the test compares. Every other view call does
// nothing. The service URL is the loopback server's, and the privacy warning is reported as
// disabled.
class RecordingView : public CheckView, public ProgramListViewRefill {
public:
    explicit RecordingView(std::wstring url) : url_(std::move(url)) {}
    std::vector<std::wstring> messages, lastCheckTexts;

    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PopupMsg(const std::wstring&) override {}
    void RepaintProgramList() override {}
    void ShowCounters(const CheckCounters&) override {}
    std::wstring ServiceUrl() override { return url_; }
    bool PrivacyWarningDisabled() override { return true; }
    bool ShowRawReplies() override { return false; }
    void ShowPrivacyWarning() override {}
    void ShowPleaseWait(const std::wstring&) override {}
    void HidePleaseWait() override {}
    void SetLastCheckText(const std::wstring& text) override { lastCheckTexts.push_back(text); }
    void ShowMyProgramsPage() override {}
    void SetStartChecking() override {}
    void RestoreStart() override {}
    void StartLateCheckTimer() override {}
    void StopLateCheckTimer() override {}
    void SaveSettings() override {}
    void BeginUpdate() override {}
    void ClearItems() override {}
    void RefillProgramList() override {}
    void EndUpdate() override {}

private:
    std::wstring url_;
};

class CheckTimeoutWin : public ::testing::Test {
protected:
    // The process flags are globals, so they are cleared on entry and again in the destructor. A
    // test that leaves one set then cannot stop the next one's check. The stored reply file is
    // deleted so that the first Start finds no earlier reply.
    CheckTimeoutWin() {
        AppClosing = CancelRequested = BuildingForCheck = false;
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, temp);
        folder = std::wstring(temp) + L"torvik-check-timeout\\";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::DeleteFileW((folder + L"updater_lastreply.ini").c_str());
        for (const wchar_t* file : {L"editor.exe", L"viewer.exe"}) {
            facts.Add(kFolder + std::wstring(file)).date = 46000;
        }
        // A time-out of 1 keeps the wait on the silent server short.
        http.Timeout = 1;
    }
    ~CheckTimeoutWin() override { AppClosing = CancelRequested = BuildingForCheck = false; }

    // One start of the program: the stored reply loaded, then Start pressed.
    std::unique_ptr<CheckFlow> Start() {
        // A fresh flow for each simulated program start. It shares the fixture's lists, cache and
        // stored-reply file with earlier flows, so state carries over between starts as it would
        // on disk.
        auto flow = std::make_unique<CheckFlow>(
            CheckServices{transport,
                          fs,
                          clock,
                          lists,
                          cache,
                          scan,
                          view,
                          L"67",
                          [] { return std::wstring(L"user_WINTEST#Windows NT 6.1"); },
                          L"C:\\Program Files",
                          folder + L"updater_lastreply.ini",
                          {},
                          [this](uint64_t time) { return FileTimeToDateTime(zone, time); },
                          [](double) { return std::wstring(L"today"); }},
            view);
        // Each Start replaces this with the newest flow's raw pointer. The scan therefore hands
        // over only to the latest flow, and the returned unique_ptr must outlive the rescan it
        // triggers.
        scan.handOver = [f = flow.get()] { f->ApplyLastReplyToTempList(); };
        // The order is that of a program start: the stored reply loaded first, then Start, then
        // one late-check tick. The assertions made right after Start depend on the check having
        // finished when the tick returns.
        flow->LoadLastReply();
        flow->StartPressed();
        flow->LateCheckTimerTick();
        return flow;
    }
    // Looks in the live ProgramList, not the temp one, by name and lower-cased file. The value -99
    // stands for a program not found.
    int32_t StatusOf(const std::wstring& name) const {
        const auto i = lists.GetProgramIdxLive(name, LowerCaseAscii(name) + L".exe");
        return i ? lists.ProgramList[*i]->Status : -99;
    }
    // Gives "no row" when the cache has no row at all. This keeps it apart from a row whose mark
    // is still empty.
    std::wstring SentMark(const std::wstring& file) {
        const TCachedLibraryRecord* row = cache.GetCachedRecordIdx(kFolder + file);
        return row != nullptr ? row->AlreadySentToServer : L"no row";
    }

    std::wstring folder;
    win32::Win32InternetApi internet;
    win32::Win32AnsiCodePage ansi;
    win32::Win32FileSystem fs;
    win32::Win32Clock clock;
    win32::Win32TimeZone zone;
    testing::FakeExecutableFacts facts;
    TCachedLibrary cache{fs, facts, ansi};
    ProgramLists lists;
    TIEHttp http{{internet, ansi, nullptr, nullptr, wintest::PumpMessages}};
    IEHttpTransport transport{http};
    // Goes before the component: its silent connections end only then, and
    // with them the component's workers, which it waits for.
    LoopbackServer server;
    // This member is built from server.Url, so the server must be declared above it.
    RecordingView view{server.Url(L"/VersionChecker.aspx")};
    ProgramsScan scan{lists, cache};
};

TEST_F(CheckTimeoutWin, ATimeOutKeepsTheLastReplyItsFileTheStatusesAndTheUnsentDetails) {
    // The one real reply lists editor.exe at 2.0.0 against the scanned 1.0.0, which should make
    // Editor's status NewerVersion.
    server.Enqueue({LoopbackServer::Http(
        "HTTP/1.1 200 OK", {"Content-Type: text/html; charset=utf-8"},
        "[recheck_str]\r\nlater\r\n[results]\r\nEditor|editor.exe|2.0.0 build:0|2.0.0.0|"
        "http://editor.example/||1|0\r\n[community_results]\r\n[total_points]\r\n0\r\n")});
    scan.names = {L"Editor"};
    const auto first = Start();
    ASSERT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
    // A successful reply marks the details as sent, so the next scan no longer flags Editor's
    // details.
    ASSERT_EQ(SentMark(L"editor.exe"), L"1");
    // The reply and the stored file are copied now, to be compared after the time-out.
    const std::vector<std::wstring> reply = first->LastReply;
    const auto stored = fs.ReadFile(folder + L"updater_lastreply.ini");
    ASSERT_TRUE(stored && !stored->empty());

    // The next start finds a new program, and the service says nothing.
    server.Enqueue(LoopbackServer::Silent());
    // Viewer is new, so its row is created during this scan and its details are flagged for
    // sending.
    scan.names = {L"Editor", L"Viewer"};
    view.messages.clear();
    const auto next = Start();
    // Counts requests across both starts: the first answered, the second left silent. It waits up
    // to 5000.
    EXPECT_TRUE(server.WaitForRequests(2, 5000));
    // 100 is the component's time-out code, which the test separates from a failed request.
    EXPECT_EQ(http.ErrorCode, 100); // the component's time-out, no failure
    EXPECT_EQ(view.messages, std::vector<std::wstring>{L"No reply from server"});
    EXPECT_EQ(next->LastReply, reply);
    EXPECT_EQ(fs.ReadFile(folder + L"updater_lastreply.ini"), stored);
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
    EXPECT_EQ(view.lastCheckTexts.back(), L"Last check: today");
    // An empty mark shows that the row exists but was never marked as sent. "no row" would mean
    // the scan never reached it.
    EXPECT_EQ(SentMark(L"viewer.exe"), L""); // its details did not reach the service

    // And the start after that still shows the last check's statuses.
    server.Enqueue(LoopbackServer::Silent());
    // The earlier flows are still alive. handOver now points at this third one, which must rebuild
    // the statuses from the stored reply alone.
    const auto third = Start();
    EXPECT_EQ(third->LastReply, reply);
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
}

} // namespace
} // namespace torvik
