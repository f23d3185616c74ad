/*
 * Tests for CheckFlow, the path from pressing Start to an applied and stored service reply, built
 * from fakes. ScriptedTransport records each posted form and answers from a queue. FakeFileSystem
 * holds the stored last reply. FakeScan fills the temporary program list and either hands it to
 * the flow or publishes it. RecordingCheckView records everything the flow shows. Most tests queue
 * answers, run Check() (StartPressed, then the late-check timer's tick) and then compare statuses,
 * the stored file and the view's records. The global flags AppClosing, CancelRequested and
 * BuildingForCheck are cleared in the fixture's constructor and destructor so no test sees
 * another's state.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "common/ProcessFlags.h"
#include "common/Utf8.h"
#include "fakes/FakeExecutableFacts.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeInternetApi.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScriptedTransport.h"
#include "platform/AnsiCodePage.h"
#include "protocol/Cipher.h"
#include "protocol/Compression.h"
#include "service/IEHttpTransport.h"
#include "service/LastReply.h"
#include "service/ReplyDebugCopy.h"
#include "ui/CheckFlow.h"

namespace torvik {
namespace {

// Address the check posts to. The first test compares it with the recorded URL, so it must match
// what RecordingCheckView::ServiceUrl returns.
constexpr wchar_t kUrl[] = L"http://127.0.0.1:1245/VersionChecker.aspx";
// Path of the stored last reply in the fake file system. Every flow built here, and SaveLastReply,
// read and write this same file.
constexpr wchar_t kLastReply[] = L"C:\\Settings\\updater_lastreply.ini";

using testing::ScriptedTransport;

// The program names of the last check's inventory.
std::vector<std::string> SentLines(const ScriptedTransport& transport) {
    // Reads the first binary field of the most recent form, decompresses it and keeps, for each
    // line ended by "\r\n", the text before its first '|'. For example "Editor|Editor.exe|...\r\n"
    // gives "Editor". Text after the last "\r\n" is not returned.
    std::vector<std::string> lines;
    const std::string text =
        ZlibDecompressByteString(transport.forms.back().BinaryFields()[0].value);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(text.substr(start, text.find('|', start) - start));
    }
    return lines;
}

// The scan as the check sees it: builds TempProgramList from `programs`,
// hands it to the check while one builds it, publishes it otherwise.
class FakeScan : public InventoryScan {
public:
    // Holds references to the fixture's lists and view, so both must outlive the scan.
    FakeScan(ProgramLists& lists, ProgramListViewRefill& view) : lists_(lists), view_(view) {}
    std::vector<std::pair<std::wstring, int32_t>> programs;
    bool lockHeld = false, fails = false;
    // Copied into every record's FlagSendDetailsToServer on each rescan.
    bool flagDetails = false; // every record's details are to be sent
    // Called instead of publishing while BuildingForCheck is set. It must be assigned before such
    // a scan, because calling an empty std::function throws std::bad_function_call.
    std::function<void()> handOver;
    // Counts calls to RescanPrograms, including failing ones.
    int scans = 0;

    bool ScanLockHeld() const override { return lockHeld; }
    // Returns false before touching the lists, so a failed scan leaves the temporary list as it
    // was. Otherwise it rebuilds the list from `programs`, with path "C:\Program Files\<name>\",
    // exe "<name>.exe" and version "1.0.0 build:1". It then hands the list over or publishes it,
    // depending on the global BuildingForCheck.
    bool RescanPrograms() override {
        ++scans;
        if (fails) {
            return false;
        }
        lists_.TempProgramList.clear();
        for (const auto& [name, status] : programs) {
            const size_t i =
                lists_.AddProgramTemp(name, L"C:\\Program Files\\" + name + L"\\", name + L".exe");
            lists_.TempProgramList[i]->Status = status;
            lists_.TempProgramList[i]->TargetExeVersion = L"1.0.0 build:1";
            lists_.TempProgramList[i]->FlagSendDetailsToServer = flagDetails;
        }
        if (BuildingForCheck) {
            handOver();
        } else {
            lists_.PublishPrograms(view_);
        }
        return true;
    }

private:
    ProgramLists& lists_;
    ProgramListViewRefill& view_;
};

// One object serves as both the flow's CheckView and the list refill target, so counters, messages
// and refills all land in one place.
class RecordingCheckView : public CheckView, public ProgramListViewRefill {
public:
    std::vector<std::wstring> messages, pleaseWait, lastCheckTexts;
    // privacyDisabled starts true, so checks go straight to the service unless a test turns the
    // warning on.
    bool privacyDisabled = true, rawReplies = false, startChecking = false, timerRunning = false;
    int privacyShown = 0, pleaseWaitHidden = 0, settingsSaved = 0, refills = 0;
    std::optional<CheckCounters> counters;
    const CheckFlow* flow = nullptr;
    // Filled by RepaintProgramList from flow->RecheckText, so `flow` must be set before the first
    // repaint, or it dereferences a null pointer.
    std::vector<std::wstring> recheckAtRepaint; // what the list shows for unknown programs

    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void PopupMsg(const std::wstring&) override {}
    void RepaintProgramList() override { recheckAtRepaint.push_back(flow->RecheckText); }
    void ShowCounters(const CheckCounters& c) override { counters = c; }
    std::wstring ServiceUrl() override { return kUrl; }
    bool PrivacyWarningDisabled() override { return privacyDisabled; }
    bool ShowRawReplies() override { return rawReplies; }
    void ShowPrivacyWarning() override { ++privacyShown; }
    void ShowPleaseWait(const std::wstring& text) override { pleaseWait.push_back(text); }
    void HidePleaseWait() override { ++pleaseWaitHidden; }
    void SetLastCheckText(const std::wstring& text) override { lastCheckTexts.push_back(text); }
    void ShowMyProgramsPage() override {}
    void SetStartChecking() override { startChecking = true; }
    void RestoreStart() override { startChecking = false; }
    void StartLateCheckTimer() override { timerRunning = true; }
    void StopLateCheckTimer() override { timerRunning = false; }
    void SaveSettings() override { ++settingsSaved; }

    void BeginUpdate() override {}
    void ClearItems() override {}
    void RefillProgramList() override { ++refills; }
    void EndUpdate() override {}
};

// A reply with a recheck text, two result lines and a total of 5. Viewer's version field equals
// the version FakeScan gives every program, while Editor's is 2.0. The first test expects these to
// become UpToDate and NewerVersion.
const std::vector<std::wstring> kReply = {L"[recheck_str]",
                                          L"recheck soon",
                                          L"[results]",
                                          L"Editor|Editor.exe|2.0|x|http://e.example/||1|0",
                                          L"Viewer|Viewer.exe|1.0.0 build:1|x|||2|0",
                                          L"[total_points]",
                                          L"5"};

class CheckFlowTest : public ::testing::Test {
protected:
    // scan.handOver routes a scan made for a check to this fixture's flow. Tests that build
    // another CheckFlow rebind it.
    CheckFlowTest() {
        AppClosing = CancelRequested = BuildingForCheck = false;
        // Hidden starts with status -1. The first test expects it to be Excluded and absent from
        // the sent inventory.
        scan.programs = {{L"Editor", 0}, {L"Viewer", 0}, {L"Hidden", -1}};
        scan.handOver = [this] { flow.ApplyLastReplyToTempList(); };
        view.flow = &flow;
    }
    ~CheckFlowTest() override { AppClosing = CancelRequested = BuildingForCheck = false; }

    // Through the scripted service unless another transport is given.
    CheckServices Services(const std::wstring& debugCopy = L"", ServiceTransport* over = nullptr) {
        // Positional aggregate: transport, file system, clock, lists, cache, scan, view, build,
        // header, Program Files folder and last-reply path. Then come the debug copy writer with a
        // sink that forwards to view.ShowMessage, a file-time converter that always yields
        // 45000.25, and a formatter that always yields one fixed date text. The fixed formatter is
        // why every "Last check:" text compares equal.
        return {over != nullptr ? *over : transport,
                fs,
                clock,
                lists,
                cache,
                scan,
                view,
                L"67",
                [] { return std::wstring(L"user_TEST#Windows NT 10.00.19045"); },
                L"C:\\Program Files",
                kLastReply,
                {ReplyDebugCopyWriter(fs, debugCopy),
                 [this](const std::wstring& text) { view.ShowMessage(text); }},
                [](uint64_t) { return 45000.25; },
                [](double) { return std::wstring(L"15.03.2023 06:00:00"); }};
    }
    // Start, then the late-check timer's tick.
    void Check() {
        flow.StartPressed();
        // An ASSERT in a void helper returns only from Check, and the calling test then carries
        // on.
        ASSERT_TRUE(view.startChecking);
        flow.LateCheckTimerTick();
    }
    // Looks the program up in the live (published) list, not the temporary one. It returns -99
    // when the program is absent, so a missing program shows up plainly in a failure message.
    int32_t StatusOf(const std::wstring& name) const {
        const auto i = lists.GetProgramIdxLive(name, name + L".exe");
        return i ? lists.ProgramList[*i]->Status : -99;
    }

    ScriptedTransport transport;
    testing::FakeFileSystem fs;
    testing::FakeClock clock;
    testing::FakeExecutableFacts facts;
    Latin1CodePage ansi;
    TCachedLibrary cache{fs, facts, ansi};
    ProgramLists lists;
    RecordingCheckView view;
    FakeScan scan{lists, view};
    // Declared last because members are built in declaration order, and Services() takes
    // references to every fixture member above it.
    CheckFlow flow{Services(), view};
};

TEST_F(CheckFlowTest, ACheckSendsTheInventoryAppliesTheReplyAndKeepsIt) {
    transport.answers.push_back(kReply);
    Check();
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(transport.urls[0], kUrl);
    // The first two text fields are the build string and the header from Services().
    EXPECT_EQ(transport.forms[0].TextFields()[0].value, L"67");
    EXPECT_EQ(transport.forms[0].TextFields()[1].value, L"user_TEST#Windows NT 10.00.19045");
    EXPECT_EQ(SentLines(transport), (std::vector<std::string>{"Editor", "Viewer"}));
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
    EXPECT_EQ(StatusOf(L"Viewer"), ProgramStatus::UpToDate);
    EXPECT_EQ(StatusOf(L"Hidden"), ProgramStatus::Excluded);
    EXPECT_EQ(flow.RecheckText, L"recheck soon");
    EXPECT_EQ(view.counters->total, 5);
    EXPECT_FALSE(BuildingForCheck);
    EXPECT_FALSE(view.startChecking);
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(view.settingsSaved, 1);
    // messages is empty because no reply was stored beforehand.
    EXPECT_TRUE(view.messages.empty()); // no stored reply before: nothing to re-apply, no box

    // The reply was kept: a new run shows the statuses again without asking.
    ProgramLists again;
    // A second flow shares the same fake file system and transport but has fresh lists and view.
    // Only the file written by the first check can carry the reply across.
    RecordingCheckView view2;
    FakeScan scan2{again, view2};
    scan2.programs = scan.programs;
    CheckServices services = Services();
    // The same services as the fixture's, except for new lists, scan and view, and an empty
    // debug-copy slot.
    CheckServices services2{transport,
                            fs,
                            clock,
                            again,
                            cache,
                            scan2,
                            view2,
                            services.build,
                            services.header,
                            services.programFilesFolder,
                            kLastReply,
                            {},
                            services.fileTimeToDateTime,
                            services.formatDateTime};
    CheckFlow flow2{services2, view2};
    // Needed before anything repaints, because RecordingCheckView reads RecheckText through this
    // pointer.
    view2.flow = &flow2;
    flow2.LoadLastReply();
    EXPECT_EQ(flow2.LastReply, kReply);
    EXPECT_EQ(view2.lastCheckTexts.back(), L"Last check: 15.03.2023 06:00:00");
    flow2.InitialFlow(false);
    // Still one form: InitialFlow(false) applied the stored reply without posting.
    EXPECT_EQ(transport.forms.size(), 1u);
    // Index 0 is Editor because scan2 copies the fixture's program order.
    EXPECT_EQ(again.ProgramList[0]->Status, ProgramStatus::NewerVersion);
    EXPECT_EQ(flow2.RecheckText, L"recheck soon");
}

TEST_F(CheckFlowTest, ThePrivacyWarningStopsTheCheckUntilAccepted) {
    view.privacyDisabled = false;
    Check();
    EXPECT_EQ(view.privacyShown, 1);
    EXPECT_TRUE(transport.forms.empty());
    // The three programs, Hidden included, reach the live list even though nothing was sent.
    EXPECT_EQ(lists.ProgramList.size(), 3u); // built and published all the same
    EXPECT_FALSE(view.startChecking);

    transport.answers.push_back(kReply);
    flow.PrivacyAccepted(); // OK: sends the published list
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
    // The list is repainted once, with the new reply's text for programs
    // the service does not know.
    EXPECT_EQ(view.recheckAtRepaint, std::vector<std::wstring>{L"recheck soon"});
}

TEST_F(CheckFlowTest, TransportFailuresKeepTheStatuses) {
    transport.answers.push_back(kReply);
    Check();
    // Contents of the file after one answered check. Each failure below must leave these bytes
    // unchanged.
    const auto stored = fs.Content(kLastReply);
    const struct {
        ScriptedTransport::Failure failure;
        bool shown;
    } cases[] = {
        {{L"Wininet error # 12029 : Cannot connect", 12029}, true},
        {{L"Wininet error # 12030 : The connection was aborted", 12030}, false},
        {{L"TIEHttp error: Could not connect to server 127.0.0.1", 0}, true},
    };
    // Each case queues one failure and runs a full Check. Only cases marked shown must put their
    // message in the view. The 12030 case must show nothing.
    for (const auto& c : cases) {
        view.messages.clear();
        transport.answers.push_back(c.failure);
        Check();
        EXPECT_EQ(view.messages, c.shown ? std::vector<std::wstring>{c.failure.message}
                                         : std::vector<std::wstring>{});
        EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion) << c.failure.message;
        EXPECT_EQ(flow.LastReply, kReply);
        EXPECT_EQ(fs.Content(kLastReply), stored); // the file keeps the previous reply
        EXPECT_FALSE(view.startChecking);
    }
    view.messages.clear();
    // A queued `true` is the scripted cancel. It must end the check without any message.
    transport.answers.push_back(true); // cancelled
    Check();
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CheckFlowTest, ATimeOutKeepsTheLastReplyItsFileAndTheStatuses) {
    transport.answers.push_back(kReply);
    Check();
    const auto stored = fs.Content(kLastReply);

    // The next start, whose check the request component's own time-out
    // ends: a silent server, and the component returns an empty reply
    // without an error, as it does on Windows.
    testing::FakeInternetApi silentServer;
    silentServer.silent = true;
    // A real TIEHttp over a silent fake network layer, with a time-out of 1, so the request ends
    // through the component's own time-out.
    TIEHttp http({silentServer, ansi, nullptr, nullptr, nullptr});
    http.Timeout = 1;
    IEHttpTransport program(http);
    CheckFlow next{Services(L"", &program), view};
    // Rebound so the scan made for `next`'s check hands its list to `next`, not to the fixture's
    // flow.
    scan.handOver = [&] { next.ApplyLastReplyToTempList(); };
    next.LoadLastReply();
    view.messages.clear();
    next.StartPressed();
    next.LateCheckTimerTick();
    // Compared against ErrorCode to tell the time-out path from the transport-failure path of the
    // previous test.
    EXPECT_EQ(http.ErrorCode, 100); // the path of a time-out, not of a failure
    EXPECT_EQ(view.messages, std::vector<std::wstring>{L"No reply from server"});
    EXPECT_EQ(next.LastReply, kReply);
    EXPECT_EQ(fs.Content(kLastReply), stored);
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
    // The last-check text still comes from the stored reply loaded above, not from this unanswered
    // check.
    EXPECT_EQ(view.lastCheckTexts.back(), L"Last check: 15.03.2023 06:00:00");
    EXPECT_FALSE(view.startChecking);

    // And the start after it still has the reply and its statuses.
    CheckFlow third{Services(), view};
    third.LoadLastReply();
    EXPECT_EQ(third.LastReply, kReply);
}

TEST_F(CheckFlowTest, RepliesThatAnswerNoCheckKeepTheLastReply) {
    transport.answers.push_back(kReply);
    Check();
    const auto stored = fs.Content(kLastReply);
    // The message expected when an answer arrives but has none of the sections a check needs.
    const std::wstring invalid =
        std::wstring(L"Invalid reply from server: ") + kUrl +
        L" answered with a page that holds no results of a check.\r\nPlease check the service "
        L"address in the settings.";
    const struct {
        std::vector<std::wstring> reply;
        std::wstring message;
    } cases[] = {
        {{}, L"No reply from server"},
        {{L"", L"  "}, L"No reply from server"},
        // A wrong address that reaches some other web server.
        {{L"<!DOCTYPE html>", L"<html><head><title>Welcome to the web server</title></head>",
          L"<body><p>It works.</p></body></html>"},
         invalid},
        {{L"[result]", L"ok"}, invalid},
    };
    // Each case is an answer that posts successfully but answers no check. None may replace
    // LastReply, the file or any status.
    for (const auto& c : cases) {
        view.messages.clear();
        transport.answers.push_back(c.reply);
        Check();
        EXPECT_EQ(view.messages, std::vector<std::wstring>{c.message});
        EXPECT_EQ(flow.LastReply, kReply);
        EXPECT_EQ(fs.Content(kLastReply), stored);
        EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion);
        EXPECT_EQ(StatusOf(L"Viewer"), ProgramStatus::UpToDate);
        // Stays at 1 across all cases: only the first, answered check saved the settings.
        EXPECT_EQ(view.settingsSaved, 1);
        EXPECT_FALSE(view.startChecking);
    }
}

TEST_F(CheckFlowTest, DetailsAreMarkedAsSentOnlyByAnAnsweredCheck) {
    // Each program's executable has a row in the cached library whose
    // details were never sent, so every scan sends them.
    scan.programs = {{L"Editor", 0}, {L"Hidden", -1}};
    for (const auto& [name, status] : scan.programs) {
        facts.Add(L"C:\\Program Files\\" + name + L"\\" + name + L".exe").date = 45000;
        cache.CreateCachedRecord(L"C:\\Program Files\\" + name + L"\\" + name + L".exe");
    }
    scan.flagDetails = true;
    // Dereferences the lookup result directly, so each executable must already have a cached
    // record, created above.
    const auto sent = [&](const std::wstring& name) {
        return cache.GetCachedRecordIdx(L"C:\\Program Files\\" + name + L"\\" + name + L".exe")
            ->AlreadySentToServer;
    };
    // Re-applying the stored reply (after a rescan, and to the list a check
    // builds) marks nothing, and neither does a check without an answer.
    SaveLastReply(fs, kLastReply, kReply);
    flow.LoadLastReply();
    ASSERT_EQ(flow.LastReply, kReply);
    // Re-applies the stored reply after a rescan. This, the failed check and the empty answer
    // below must all leave AlreadySentToServer unset.
    flow.RescanWithLastReply();
    transport.answers.push_back(ScriptedTransport::Failure{L"Wininet error # 12029", 12029});
    Check();
    transport.answers.push_back(std::vector<std::wstring>{});
    Check();
    EXPECT_EQ(sent(L"Editor"), L"");
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::NewerVersion); // the stored reply was applied

    transport.answers.push_back(kReply);
    Check();
    // Only the answered check marks the record as sent, and that sets the cache's modified flag.
    EXPECT_EQ(sent(L"Editor"), L"1");
    EXPECT_EQ(sent(L"Hidden"), L""); // excluded: its details never left the computer
    EXPECT_TRUE(cache.CacheModified);
}

TEST_F(CheckFlowTest, AnErrorReplyRaisesAndTheWindowRecovers) {
    const struct {
        std::vector<std::wstring> reply;
        std::vector<std::wstring> messages;
        std::wstring raised;
    } cases[] = {
        {{L"error: unknown mode check"}, {}, L"error: unknown mode check\r\n"},
        {{L"<title>HTTP Error 400. The request hostname is invalid.</title>"},
         {L"HTTP Error 400. The request hostname is invalid.\r\nPlease try again in a few "
          L"minutes."},
         L"HTTP Error 400. The request hostname is invalid.</title>\r\n"},
    };
    for (const auto& c : cases) {
        view.messages.clear();
        transport.answers.push_back(c.reply);
        // The error escapes through Check(), so ADD_FAILURE is reached only when nothing was
        // thrown.
        try {
            Check();
            ADD_FAILURE() << "no error raised";
        } catch (const TorvikError& e) {
            // The raised text is the reply from where the error starts, followed by "\r\n". For
            // example the HTTP case keeps "</title>\r\n".
            EXPECT_EQ(e.Message(), c.raised);
        }
        // The plain error raises without a message box. The HTML error also shows its title text
        // with a retry hint.
        EXPECT_EQ(view.messages, c.messages);
        EXPECT_FALSE(fs.FileExists(kLastReply));
        EXPECT_FALSE(BuildingForCheck);
        EXPECT_FALSE(view.startChecking);
        EXPECT_EQ(lists.ProgramList.size(), 3u); // published even so
        // New, because no reply was applied or stored.
        EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::New);
    }
}

TEST_F(CheckFlowTest, ScanStatesDecideWhetherAnythingIsSent) {
    scan.lockHeld = true;
    // The scan lock is held, so the tick keeps the timer running and does not scan.
    flow.StartPressed();
    flow.LateCheckTimerTick();
    EXPECT_TRUE(view.timerRunning); // waits for the scan to end
    EXPECT_EQ(scan.scans, 0);

    scan.lockHeld = false;
    scan.fails = true;
    // The next tick scans, the scan fails, and the flow must stop the timer and clear
    // BuildingForCheck without sending anything.
    flow.LateCheckTimerTick();
    EXPECT_FALSE(view.timerRunning);
    EXPECT_TRUE(transport.forms.empty()); // a half-built list is never sent
    EXPECT_FALSE(BuildingForCheck);
    EXPECT_FALSE(view.startChecking);

    scan.fails = false;
    CancelRequested = true;
    // Called directly, so nothing clears the cancel and no form is posted.
    flow.CheckForUpdates_Now();
    EXPECT_TRUE(transport.forms.empty());
    EXPECT_FALSE(BuildingForCheck);
    transport.answers.push_back(kReply);
    Check(); // Start clears the cancel
    EXPECT_EQ(transport.forms.size(), 1u);
}

TEST_F(CheckFlowTest, DebugSwitchesShowAndCopyTheRawReply) {
    // Same services as the fixture's, except that the raw reply is also copied to a file.
    CheckFlow debugFlow{Services(L"C:\\Settings\\reply.html"), view};
    scan.handOver = [&] { debugFlow.ApplyLastReplyToTempList(); };
    view.rawReplies = true;
    transport.answers.push_back(std::vector<std::wstring>{L"[results]", L"Ä"});
    debugFlow.StartPressed();
    debugFlow.LateCheckTimerTick();
    // The raw reply is shown as its lines, each followed by "\r\n".
    EXPECT_EQ(view.messages, std::vector<std::wstring>{L"[results]\r\nÄ\r\n"});
    // The copy is UTF-8 with a byte order mark, so the non-ASCII letter takes two bytes.
    EXPECT_EQ(fs.Content(L"C:\\Settings\\reply.html"), "\xEF\xBB\xBF[results]\r\n\xC3\x84\r\n");
}

TEST_F(CheckFlowTest, ADamagedLastReplyIsNoReply) {
    // A well-formed stored reply, encrypted with the same key the flow uses.
    const std::string whole =
        EncryptX(std::string("[results]\r\nEditor|Editor.exe|2.0|x|||1|0\r\n"), kLastReplyKey);
    // A truncated file, a file with extra bytes in front, and a readable file that holds no check.
    // Each must load as no reply.
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 6),                                  // cut short
        "0F" + whole,                                                       // a byte in front
        EncryptX(std::string("<html>It works.</html>\r\n"), kLastReplyKey), // no check
    };
    for (const auto& content : damaged) {
        fs.AddFile(kLastReply, content);
        view.lastCheckTexts.clear();
        flow.LoadLastReply();
        EXPECT_TRUE(flow.LastReply.empty()) << content;
        EXPECT_TRUE(view.lastCheckTexts.empty());
        // A rescan with an empty LastReply must leave every status New and show nothing.
        flow.RescanWithLastReply();
        EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::New); // nothing applied to any program
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST_F(CheckFlowTest, AnOldOrMissingLastReplyIsNotShown) {
    flow.LoadLastReply();
    EXPECT_TRUE(flow.LastReply.empty());
    EXPECT_TRUE(view.lastCheckTexts.empty());
    // Without a stored reply the start shows the scan and says nothing: the
    // service was not asked.
    flow.InitialFlow(false);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(lists.ProgramList.size(), 3u);
    EXPECT_EQ(StatusOf(L"Editor"), ProgramStatus::New);

    // With the check-at-start flag set, InitialFlow takes the Start path, which leaves the
    // late-check timer running.
    flow.InitialFlow(true); // a check at start presses Start instead
    EXPECT_TRUE(view.timerRunning);
}

} // namespace
} // namespace torvik
