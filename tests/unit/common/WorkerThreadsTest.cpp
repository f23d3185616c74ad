/*
 * These tests check the worker-thread helpers: failure reporting to a sink, the list of named
 * running threads, start and end diagnostic lines, objects kept per worker, and end-of-worker
 * callbacks. The fixture installs a counting thread-id source and a recording failure sink before
 * each test and removes both afterwards. Tests share only the global vectors, which each test
 * clears before use. Callbacks and destructors can run on worker threads, so every one of them
 * takes gMutex before touching shared state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/DiagnosticLog.h"
#include "common/Error.h"
#include "common/WorkerThreads.h"
#include "inventory/WorkerThread.h"

namespace torvik {
namespace {

// Guards gReports, gNoted, gNextId and Kept::ended, because sinks and destructors write to them
// from worker threads.
std::mutex gMutex;
std::vector<std::pair<std::wstring, std::wstring>> gReports; // (thread class, text)

void RecordFailure(const std::wstring& text) {
    const std::lock_guard lock(gMutex);
    // CurrentWorkerName is read on the reporting thread, so the first element shows which named
    // thread the failure was reported from.
    gReports.emplace_back(CurrentWorkerName(), text);
}

uint32_t gNextId = 100;
thread_local uint32_t tId = 0;
// Hands each thread an id on its first call and caches it thread-locally: the first thread to ask
// gets 101 and the next gets 102. An id is never 0, so 0 can mean "not set yet".
uint32_t TestThreadId() {
    if (tId == 0) {
        const std::lock_guard lock(gMutex);
        tId = ++gNextId;
    }
    return tId;
}

class WorkerThreadsTest : public ::testing::Test {
protected:
    // Installed per test, so every test starts with no reports and with ids from TestThreadId.
    WorkerThreadsTest() {
        gReports.clear();
        SetThreadIdSource(TestThreadId);
        SetWorkerFailureSink(RecordFailure);
    }
    ~WorkerThreadsTest() override {
        // Both hooks are cleared so later tests and suites never call back into this fixture's
        // functions.
        SetWorkerFailureSink(nullptr);
        SetThreadIdSource(nullptr);
    }
};

TEST_F(WorkerThreadsTest, AFailedRunIsReportedOnceOnItsThreadUnderItsClassName) {
    WorkerThread worker([] { throw TorvikError(L"Disk full"); }, L"TThreadScan");
    // Join comes before the asserts, so the report has already been recorded when gReports is
    // read.
    worker.Join();
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].first, L"TThreadScan");
    EXPECT_EQ(gReports[0].second, L"Disk full");
    EXPECT_EQ(worker.Error(), L"Disk full") << "the waiting side still learns of it";

    // A second, clean run must leave the report count at 1.
    WorkerThread fine([] {}, L"TThreadScanEXEs");
    fine.Join();
    EXPECT_EQ(gReports.size(), 1u) << "a run that ends well reports nothing";
}

TEST_F(WorkerThreadsTest, RunningNamedThreadsAreListedUntilTheyEnd) {
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    std::atomic<uint32_t> id{0};
    // The thread holds its WorkerThreadName for its whole life and blocks on cv until the main
    // thread has read NamedWorkers.
    std::thread worker([&] {
        const WorkerThreadName name(L"TThreadIcons");
        // id doubles as a ready flag: it becomes non-zero only after the name is registered,
        // because TestThreadId never returns 0.
        id = CurrentThreadId();
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return go; });
    });
    while (id == 0) {
        std::this_thread::yield();
    }
    // This snapshot is taken while the worker is still blocked, so exactly one entry is expected.
    const std::vector<NamedWorker> running = NamedWorkers();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].threadId, id.load());
    EXPECT_EQ(running[0].className, L"TThreadIcons");
    EXPECT_EQ(CurrentWorkerName(), L"") << "the test's own thread has no name";
    {
        // go is set under m so the waiting predicate cannot miss the change between its check and
        // its wait.
        const std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
    worker.join();
    // After join the WorkerThreadName has been destroyed, so no named worker remains.
    EXPECT_TRUE(NamedWorkers().empty());
}

std::vector<std::wstring> gNoted; // under gMutex
void Note(const std::wstring& line) {
    const std::lock_guard lock(gMutex);
    gNoted.push_back(line);
}

// A clean run and a failing run each produce a "started" and an "ended" line. Once the sink is
// cleared, the third run adds nothing.
TEST_F(WorkerThreadsTest, EachRunIsNotedAsADiagnosticLineWhenItStartsAndEnds) {
    gNoted.clear();
    SetDiagnosticSink(Note);
    WorkerThread fine([] {}, L"TThreadScanEXEs");
    fine.Join();
    WorkerThread failing([] { throw TorvikError(L"Disk full"); }, L"TThreadScan");
    failing.Join();
    SetDiagnosticSink(nullptr);
    WorkerThread unnoted([] {}, L"TThreadIcons");
    unnoted.Join();
    EXPECT_EQ(gNoted,
              (std::vector<std::wstring>{L"TThreadScanEXEs started", L"TThreadScanEXEs ended",
                                         L"TThreadScan started", L"TThreadScan ended"}));
}

// Something a thread keeps for itself: notes on which thread it ended.
struct Kept {
    static inline std::vector<std::pair<int, uint32_t>> ended; // (serial, thread), under gMutex
    // Serial counter: objects get 1, 2, and so on in creation order. The test resets it to 0.
    static inline int made = 0;
    int serial;
    Kept() : serial(++made) {}
    // Records the serial and the id of the destroying thread, so the test can tell on which thread
    // the object ended.
    ~Kept() {
        const std::lock_guard lock(gMutex);
        ended.emplace_back(serial, CurrentThreadId());
    }
};

TEST_F(WorkerThreadsTest, WhatAWorkerKeepsEndsOnItsThreadWithItsName) {
    Kept::ended.clear();
    Kept::made = 0;
    uint32_t workerId = 0;
    std::vector<std::wstring> order;
    WorkerThread worker(
        [&] {
            workerId = CurrentThreadId();
            // Repeated calls on one thread must return the same instance.
            Kept& first = ForThisWorker<Kept>();
            EXPECT_EQ(&ForThisWorker<Kept>(), &first) << "one per thread";
            {
                // While the inner name is in scope it is the current name. AtWorkerEnd returning
                // true means the callback was accepted, and it runs when this inner scope ends.
                const WorkerThreadName inner(L"TThreadInner");
                EXPECT_EQ(CurrentWorkerName(), L"TThreadInner");
                EXPECT_TRUE(AtWorkerEnd([&] { order.push_back(L"inner"); }));
            }
            EXPECT_EQ(order, std::vector<std::wstring>{L"inner"}) << "ended with the inner name";
            EXPECT_EQ(CurrentWorkerName(), L"TThreadScan") << "the outer name again";
            // Registered after the Kept object was created. The check at 146 expects it to run
            // when the worker ends.
            AtWorkerEnd([&] { order.push_back(L"last registered"); });
            EXPECT_TRUE(Kept::ended.empty()) << "kept while the worker runs";
        },
        L"TThreadScan");
    worker.Join();
    ASSERT_EQ(Kept::ended.size(), 1u);
    EXPECT_EQ(Kept::ended[0], std::make_pair(1, workerId)) << "ended on the worker's own thread";
    EXPECT_EQ(order, (std::vector<std::wstring>{L"inner", L"last registered"}))
        << "the last registered first, before the object it registered after";
    EXPECT_TRUE(NamedWorkers().empty());

    // A worker started without a name still gets its own fresh Kept, with serial 2.
    WorkerThread again([] { ForThisWorker<Kept>(); });
    again.Join();
    ASSERT_EQ(Kept::ended.size(), 2u);
    EXPECT_EQ(Kept::ended[1].first, 2) << "another worker makes its own";
}

TEST_F(WorkerThreadsTest, AThreadWithoutANameKeepsItsThingsForTheProcess) {
    bool ran = false;
    // A plain std::thread has no WorkerThreadName, so AtWorkerEnd refuses the callback, and the
    // callback never runs even after the thread ends.
    std::thread plain([&] { EXPECT_FALSE(AtWorkerEnd([&] { ran = true; })); });
    plain.join();
    EXPECT_FALSE(ran);
}

TEST_F(WorkerThreadsTest, WithoutASinkAFailureStaysWithTheWaitingSide) {
    // Overrides the fixture's sink for this test only; the fixture destructor clears it again.
    SetWorkerFailureSink(nullptr);
    WorkerThread worker([] { throw TorvikError(L"lost?"); });
    worker.Join();
    EXPECT_TRUE(gReports.empty());
    EXPECT_EQ(worker.Error(), L"lost?");
}

} // namespace
} // namespace torvik
