/*
 * These tests check LateSelect, which defers a program selection to the ticks of a OneShotTimer. A
 * tick hands the selected program and its ProgramList record to the details seam, and a later tick
 * shows it once ApplyProgramDetails succeeds. FakeTimer only records Start and Stop, so the tests
 * call Tick themselves. FakeDetails holds every fetch open until FinishFetch, which makes late
 * replies and quick changes of selection reproducible. Errors thrown while handing over go to the
 * callback given to LateSelect.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "ui/LateSelect.h"

namespace torvik {
namespace {

using namespace std::chrono_literals;

// No real clock is involved; a test calls Tick itself, and the flag shows whether the timer would
// still fire.
class FakeTimer : public OneShotTimer {
public:
    void Start(std::chrono::milliseconds delay) override {
        running = true;
        this->delay = delay;
    }
    void Stop() override { running = false; }
    bool running = false;
    std::chrono::milliseconds delay{};
};

// A details area whose fetches end only when the test says so.
class FakeDetails : public ProgramDetailsSeam {
public:
    // When failWith is set, it throws before recording anything, so a failed hand-over leaves no
    // pending fetch.
    void ShowProgramDetails(const TProgramRecord2& program, const TProgramRecord* record) override {
        if (failWith) {
            throw TorvikError(failWith);
        }
        requested.push_back(program);
        records.push_back(record);
        pending = program;
    }
    // Succeeds only when the last finished fetch is this program and no refetch is outstanding;
    // each success is recorded in applied.
    bool ApplyProgramDetails(const TProgramRecord2& program) override {
        if (last != program || fetchingAgain) {
            return false;
        }
        applied.push_back(last);
        return true;
    }
    void FetchAgain() override {
        ++fetchedAgain;
        fetchingAgain = true;
    }
    // Ends the most recent fetch. For example, if Alpha is requested and Beta is then selected,
    // finishing now makes last Alpha, and Beta cannot be applied yet.
    void FinishFetch() {
        last = pending;
        fetchingAgain = false;
    }

    const wchar_t* failWith = nullptr;
    int fetchedAgain = 0;
    bool fetchingAgain = false;
    std::vector<TProgramRecord2> requested, applied;
    std::vector<const TProgramRecord*> records;
    TProgramRecord2 pending, last;
};

struct LateSelectTest : ::testing::Test {
    // ProgramList owns the records through unique_ptr, so their addresses stay fixed for the
    // pointer checks.
    LateSelectTest() {
        for (const wchar_t* name : {L"Alpha", L"Beta"}) {
            auto record = std::make_unique<TProgramRecord>();
            record->ProgramName = name;
            record->TargetExeFilename = std::wstring(name) + L".exe";
            lists.ProgramList.push_back(std::move(record));
        }
    }
    // A selection the details area fetches at once, shown by the next tick.
    void SelectAndShow(const std::wstring& name, const std::wstring& exe) {
        select.SelectProgram(name, exe);
        select.Tick();
        details.FinishFetch();
        select.Tick();
    }

    FakeTimer timer;
    ProgramLists lists;
    FakeDetails details;
    std::vector<std::wstring> errors;
    // select is declared last, so timer, lists and details exist before its initializer binds
    // references to them.
    LateSelect select{timer, lists, details,
                      [this](const std::wstring& text) { errors.push_back(text); }};
};

// Start runs the timer at 100 ms. Alpha's late reply cannot be applied while Beta is selected, and
// only Beta, fetched afterwards, is applied once.
TEST_F(LateSelectTest, OnlyTheLastOfQuickSelectionsIsShown) {
    select.Start();
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.delay, 100ms);

    select.SelectProgram(L"Alpha", L"Alpha.exe");
    select.Tick();
    EXPECT_TRUE(details.applied.empty()) << "Alpha is still being fetched";
    select.SelectProgram(L"Beta", L"Beta.exe");
    details.FinishFetch(); // Alpha arrives after Beta was selected
    select.Tick();
    EXPECT_TRUE(details.applied.empty()) << "what arrived is not what is selected";
    details.FinishFetch();
    select.Tick();

    const TProgramRecord2 beta{L"Beta", L"Beta.exe"};
    EXPECT_EQ(details.applied, std::vector<TProgramRecord2>{beta});
    EXPECT_EQ(select.ShownProgram(), beta);
    // Three hand-overs occur: the first with Alpha's record, the third with Beta's, both found in
    // ProgramList.
    ASSERT_EQ(details.records.size(), 3u);
    EXPECT_EQ(details.records[0], lists.ProgramList[0].get());
    EXPECT_EQ(details.records[2], lists.ProgramList[1].get());
    // The tick does not wait for its delay to be asked again.
    EXPECT_TRUE(timer.running);
    EXPECT_TRUE(errors.empty());
}

// The same name and exe, or an empty name, is never handed over. A difference only in letter case
// is handed over, yet the record lookup ignores case. An unknown name is handed over with a null
// record. Once something is handed over, ShownProgram is empty.
TEST_F(LateSelectTest, OnlyADifferentNamedSelectionIsHandedOver) {
    SelectAndShow(L"Alpha", L"Alpha.exe");
    ASSERT_EQ(details.applied.size(), 1u);
    const struct {
        std::wstring name, exe;
        bool handedOver;
        const TProgramRecord* record;
    } cases[] = {
        {L"Alpha", L"Alpha.exe", false, nullptr},
        {L"", L"", false, nullptr},
        {L"", L"Beta.exe", false, nullptr},
        // Letter case counts here; the record is found all the same.
        {L"ALPHA", L"Alpha.exe", true, lists.ProgramList[0].get()},
        {L"Alpha", L"alpha.exe", true, lists.ProgramList[0].get()},
        {L"Gamma", L"Gamma.exe", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.name << "\", \"" << c.exe << "\"");
        SelectAndShow(L"Alpha", L"Alpha.exe");
        details.requested.clear();
        details.records.clear();
        select.SelectProgram(c.name, c.exe);
        select.Tick();
        ASSERT_EQ(details.requested.size(), c.handedOver ? 1u : 0u);
        if (c.handedOver) {
            EXPECT_EQ(details.requested[0], (TProgramRecord2{c.name, c.exe}));
            EXPECT_EQ(details.records[0], c.record);
        }
        // Once another program is on its way, Alpha is no longer on screen.
        EXPECT_EQ(select.ShownProgram(),
                  (c.handedOver ? TProgramRecord2{} : TProgramRecord2{L"Alpha", L"Alpha.exe"}));
        EXPECT_TRUE(timer.running);
    }
}

TEST_F(LateSelectTest, GoingBackBeforeTheOtherFetchEndsShowsTheFirstAgain) {
    SelectAndShow(L"Alpha", L"Alpha.exe");
    select.SelectProgram(L"Beta", L"Beta.exe");
    // Returning to Alpha requests it again rather than leaving Beta's pending state on screen.
    select.Tick(); // the page now waits for Beta
    select.SelectProgram(L"Alpha", L"Alpha.exe");
    select.Tick();
    EXPECT_EQ(details.requested.back(), (TProgramRecord2{L"Alpha", L"Alpha.exe"}))
        << "Alpha is asked for again instead of leaving Beta's placeholders on screen";
    details.FinishFetch();
    select.Tick();
    EXPECT_EQ(select.ShownProgram(), (TProgramRecord2{L"Alpha", L"Alpha.exe"}));
}

// ShowAgain asks the seam to fetch again and clears ShownProgram. The next successful tick applies
// Alpha a second time, and later ticks apply nothing more.
TEST_F(LateSelectTest, ShowAgainShowsTheShownProgramOnceFetchedAgain) {
    SelectAndShow(L"Alpha", L"Alpha.exe");
    const TProgramRecord2 alpha{L"Alpha", L"Alpha.exe"};
    select.ShowAgain();
    EXPECT_EQ(details.fetchedAgain, 1);
    EXPECT_EQ(select.ShownProgram(), TProgramRecord2{});
    select.Tick();
    EXPECT_EQ(details.applied.size(), 1u) << "the new fetch has not ended";
    details.FinishFetch();
    select.Tick();
    EXPECT_EQ(details.applied, (std::vector<TProgramRecord2>{alpha, alpha}));
    EXPECT_EQ(select.ShownProgram(), alpha);
    select.Tick();
    EXPECT_EQ(details.applied.size(), 2u) << "shown once";
}

// The thrown text reaches the callback and the timer keeps running. The selection is kept, so the
// next tick hands Beta over again and it shows without a second error.
TEST_F(LateSelectTest, AFailedTickIsReportedAndTheTimerRunsOn) {
    select.SelectProgram(L"Beta", L"Beta.exe");
    details.failWith = L"no details";
    select.Tick();
    EXPECT_EQ(errors, std::vector<std::wstring>{L"no details"});
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(select.ShownProgram(), TProgramRecord2{});

    details.failWith = nullptr;
    select.Tick();
    details.FinishFetch();
    select.Tick();
    EXPECT_EQ(select.ShownProgram(), (TProgramRecord2{L"Beta", L"Beta.exe"}));
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace torvik
