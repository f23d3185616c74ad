#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/ProgramDetailsArea.h"

namespace torvik {
namespace {

using namespace std::chrono_literals;

class RecordingView : public ProgramDetailsView {
public:
    void SetProgramName(const std::wstring& name) override { calls.push_back(L"name " + name); }
    void SetRecord(const std::wstring& fileName, const std::wstring& folder,
                   const std::wstring& localVersion) override {
        calls.push_back(L"record " + fileName + L"|" + folder + L"|" + localVersion);
    }
    void ShowDetailsPage() override { calls.push_back(L"page"); }
    void ShowDetails(const ProgramDetailsTexts& texts) override {
        calls.push_back(L"details " + texts.comments);
        shown = texts;
    }
    void ShowDetailsLoading(bool loading) override {
        calls.push_back(loading ? L"loading" : L"loaded");
    }
    void ResetContribution() override { calls.push_back(L"reset"); }

    std::vector<std::wstring> calls;
    ProgramDetailsTexts shown;
};

// What the service knows and does, shared with the details thread.
struct ServiceState {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<MultipartFields> forms;
    std::wstring held; // a fetch of this program waits until another is held
    int holds = 0;     // fetches that began to wait
    bool notePosted = false;

    // Holds the next fetch of name; a fetch held before goes on.
    void Hold(const std::wstring& name) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            held = name;
        }
        changed.notify_all();
    }
    bool WaitUntilHolds(int count) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 10s, [this, count] { return holds >= count; });
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> guard(lock);
            held.clear();
        }
        changed.notify_all();
    }
};

// Answers with a note naming the program (and a second one once a note was
// posted), or fails for "Down"; a held program's answer waits.
class NotesService : public ServiceTransport {
public:
    explicit NotesService(ServiceState& state) : state_(state) {}
    ServiceReply Post(const std::wstring&, const MultipartFields& form) override {
        const std::wstring name = form.TextFields().at(3).value;
        std::unique_lock<std::mutex> guard(state_.lock);
        state_.forms.push_back(form);
        if (name == state_.held) {
            ++state_.holds;
            state_.changed.notify_all();
            state_.changed.wait(guard, [this, &name] { return state_.held != name; });
        }
        if (name == L"Down") {
            throw ServiceTransportError(L"Wininet error # 12029", 12029);
        }
        std::vector<std::wstring> lines{L"[community_notes]", L"Alice>>>about " + name};
        if (state_.notePosted) {
            lines.push_back(L"Bob>>>posted on " + name);
        }
        lines.insert(lines.end(), {L"[program_id_enc]", L"9"});
        return {false, lines};
    }

private:
    ServiceState& state_;
};

struct ProgramDetailsAreaTest : ::testing::Test {
    // Waits until the area's fetch of the program has completed.
    bool Fetched(const std::wstring& name) {
        for (int i = 0; i < 1000 && area.LastProcessed().ProgramName != name; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return area.LastProcessed().ProgramName == name;
    }
    // The selection timer's ticks until the area shows the program's details.
    bool Applied(const TProgramRecord2& program) {
        for (int i = 0; i < 1000; ++i) {
            if (area.ApplyProgramDetails(program)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    ServiceState service; // forms are read once the thread is idle
    RecordingView view;
    TThreadGetProgramDetails thread{[this] { return std::make_unique<NotesService>(service); },
                                    5ms};
    ProgramDetailsArea area{
        view, thread,
        ProgramDetailsAddress{[] { return std::wstring(L"http://svc/v.aspx"); }, L"55",
                              [] { return std::wstring(L"hdr"); },
                              [](const std::wstring& url) { return url + L"#program.aspx?id="; }}};
};

TEST_F(ProgramDetailsAreaTest, TheRecordShowsAtOnceAndTheNotesOnceFetched) {
    TProgramRecord record;
    record.TargetExeFilename = L"app.exe";
    record.TargetExePath = L"C:\\Apps\\";
    record.TargetExeVersion = L"1.2.3 build:4";
    area.ShowProgramDetails({L"App", L"app.exe"}, &record);
    EXPECT_EQ(view.calls, (std::vector<std::wstring>{
                              L"name App", L"page", L"record app.exe|C:\\Apps\\|1.2.3 build:4",
                              L"reset", L"loading", L"details -=downloading..=-"}));
    ASSERT_TRUE(Fetched(L"App"));
    // Asked again while shown or fetched: nothing changes, nothing is sent.
    view.calls.clear();
    area.ShowProgramDetails({L"App", L"app.exe"}, &record);
    EXPECT_TRUE(view.calls.empty());

    EXPECT_TRUE(area.ApplyProgramDetails({L"App", L"app.exe"}));
    EXPECT_EQ(view.calls,
              (std::vector<std::wstring>{L"details Alice\r\nabout App\r\n---", L"loaded"}));
    EXPECT_EQ(view.shown.programPageUrl, L"http://svc/v.aspx#program.aspx?id=9")
        << "the page of the service that gave the id";
    EXPECT_EQ(area.ActiveProgram(), (TProgramRecord2{L"App", L"app.exe"}));
    ASSERT_EQ(service.forms.size(), 1u);
    EXPECT_EQ(service.forms[0].TextFields()[0].value, L"55");
    EXPECT_EQ(service.forms[0].TextFields()[1].value, L"hdr");
}

TEST_F(ProgramDetailsAreaTest, AProgramOutsideTheInventoryAndAFailedFetch) {
    area.ShowProgramDetails({L"Down", L"down.exe"}, nullptr);
    EXPECT_EQ(view.calls.at(2), L"record ||");
    ASSERT_TRUE(Fetched(L"Down"));
    EXPECT_TRUE(area.ApplyProgramDetails({L"Down", L"down.exe"}));
    EXPECT_EQ(view.shown.comments,
              L"The program's details could not be loaded: Wininet error # 12029");
    EXPECT_EQ(view.shown.productLink, L"please submit a url");
    EXPECT_EQ(view.calls.back(), L"loaded");
}

// Selecting A, B and A again before B's fetch ends: A's details show, and
// B's reply, arriving later, never shows under A.
TEST_F(ProgramDetailsAreaTest, AnotherProgramsLateReplyNeverShowsUnderTheShownOne) {
    const TProgramRecord2 a{L"App", L"app.exe"}, b{L"Beta", L"beta.exe"};
    area.ShowProgramDetails(a, nullptr);
    ASSERT_TRUE(Applied(a));
    service.Hold(L"Beta");
    area.ShowProgramDetails(b, nullptr);
    ASSERT_TRUE(service.WaitUntilHolds(1));
    EXPECT_FALSE(area.ApplyProgramDetails(b)) << "B's fetch has not ended";
    area.ShowProgramDetails(a, nullptr);
    EXPECT_TRUE(area.ApplyProgramDetails(a)) << "A's earlier fetch shows at once";
    EXPECT_EQ(view.shown.comments, L"Alice\r\nabout App\r\n---");

    // B's fetch ends; A's next one waits, so B's is the last result.
    service.Hold(L"App");
    ASSERT_TRUE(service.WaitUntilHolds(2));
    ASSERT_EQ(area.LastProcessed(), b);
    EXPECT_FALSE(area.ApplyProgramDetails(a));
    EXPECT_FALSE(area.ApplyProgramDetails(b)) << "B is no longer the program shown";
    EXPECT_EQ(view.shown.comments, L"Alice\r\nabout App\r\n---");
    EXPECT_EQ(area.ActiveProgram(), a);
    service.Release();
    ASSERT_TRUE(Applied(a));
}

// After a note was posted the shown program is fetched again, and only that
// later fetch shows.
TEST_F(ProgramDetailsAreaTest, FetchAgainShowsTheNotesOfTheLaterFetch) {
    const TProgramRecord2 a{L"App", L"app.exe"};
    area.FetchAgain();
    EXPECT_TRUE(view.calls.empty()) << "no program shown yet";
    area.ShowProgramDetails(a, nullptr);
    ASSERT_TRUE(Applied(a));

    service.Hold(L"App");
    {
        const std::lock_guard<std::mutex> guard(service.lock);
        service.notePosted = true;
    }
    view.calls.clear();
    area.FetchAgain();
    EXPECT_EQ(view.calls, std::vector<std::wstring>{L"loading"});
    ASSERT_TRUE(service.WaitUntilHolds(1));
    EXPECT_FALSE(area.ApplyProgramDetails(a)) << "the earlier fetch is out of date";
    service.Release();
    ASSERT_TRUE(Applied(a));
    EXPECT_EQ(view.shown.comments, L"Alice\r\nabout App\r\n---\r\nBob\r\nposted on App\r\n---");
    EXPECT_EQ(view.calls.back(), L"loaded");
}

} // namespace
} // namespace torvik
