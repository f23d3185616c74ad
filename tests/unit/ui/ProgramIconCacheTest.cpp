/*
 * Covers the icon keys and the icon cache behind program lists. GuessedIconKey and IconKeyOfFile
 * map a file name to a cache key, either from the name alone or with help from the fake file
 * system and shortcut resolver. ProgramIconCache::Lookup answers a paint from cached icons and
 * otherwise queues the name. FetchQueued then works out the keys, fetches icons from the
 * IconSource and reports each finished batch through the repaint callback; it runs here by hand
 * through Drain, or on its own thread in IconCacheWorker. The last tests run painters against the
 * real worker and check how a failure on the worker thread is reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/Error.h"
#include "common/WorkerThreads.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeShellLinks.h"
#include "ui/IconCacheWorker.h"
#include "ui/IconKey.h"
#include "ui/ProgramIconCache.h"

namespace torvik {
namespace {

using testing::FakeFileSystem;
using testing::FakeShellLinks;

// An icon that says which key it was made for.
struct FakeIcon : CachedIcon {
    explicit FakeIcon(std::wstring k) : key(std::move(k)) {}
    std::wstring key;
};

std::wstring KeyOf(const CachedIcon* icon) {
    // The cast holds only because every icon made here is a FakeIcon. A null icon prints as
    // "(none)", so a failed comparison shows the miss.
    return icon == nullptr ? L"(none)" : static_cast<const FakeIcon*>(icon)->key;
}

class FakeIconSource : public IconSource {
public:
    std::wstring failingKey; // this key throws
    std::wstring emptyKey;   // this key has no icon

    // Counts every call per key under the mutex, because the worker thread and the test use the
    // counts at the same time. The count is taken before the failing or empty outcome, so those
    // calls count too.
    std::unique_ptr<CachedIcon> SmallIcon(const std::wstring& key) override {
        {
            std::lock_guard lock(mutex_);
            ++fetches_[key];
        }
        if (key == failingKey) {
            throw TorvikError(L"no icon service");
        }
        if (key == emptyKey) {
            return nullptr;
        }
        return std::make_unique<FakeIcon>(key);
    }
    std::map<std::wstring, int> Fetches() const {
        std::lock_guard lock(mutex_);
        return fetches_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::wstring, int> fetches_;
};

// The files of the examples: an executable, shortcuts to it (one named
// without ".lnk" by its caller), to a text file and to a folder, one that
// cannot be read, and a folder.
struct Files {
    FakeFileSystem fs;
    FakeShellLinks links;
    Files() {
        fs.AddFile(L"C:\\Apps\\Editor\\Editor.EXE");
        fs.AddFile(L"C:\\Menu\\Editor.lnk");
        links.Add(L"C:\\Menu\\Editor.lnk", L"C:\\Apps\\Editor\\Editor.EXE");
        fs.AddFile(L"C:\\Menu\\Readme.lnk");
        links.Add(L"C:\\Menu\\Readme.lnk", L"C:\\Apps\\Editor\\Readme.TXT");
        fs.AddFile(L"C:\\Menu\\Tools.lnk");
        links.Add(L"C:\\Menu\\Tools.lnk", L"C:\\Apps\\Tools");
        fs.AddFolder(L"C:\\Apps\\Tools");
        fs.AddFile(L"C:\\Menu\\Broken.LNK"); // not a shortcut links can load
    }
};

TEST(IconKeyTest, GuessFromTheNameAlone) {
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"folder", L"folder"},                     // a key given directly
        {L".TXT", L".TXT"},                         // as given, no backslash
        {L"C:\\Docs\\Notes.TXT", L".txt"},          // the type's key
        {L"C:\\Apps\\Editor\\Editor.EXE", L".exe"}, // misses: executables key by path
        {L"C:\\Apps\\v1.2\\README", L""},           // a dot in a folder is no extension
        {L"C:\\Menu\\Editor", L""},                 // no guess at shortcuts
    };
    // A name with no backslash is taken as a key as it stands. For a path, the key is the
    // lowercased extension, and an empty result means the name alone cannot decide.
    for (const auto& c : cases) {
        EXPECT_EQ(GuessedIconKey(c.name), c.key) << c.name;
    }
}

TEST(IconKeyTest, WorkedOutFromTheFiles) {
    Files files;
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"C:\\Apps\\Editor\\Editor.EXE", L"c:\\apps\\editor\\editor.exe"},
        {L"C:\\Menu\\Editor.lnk", L"c:\\apps\\editor\\editor.exe"},
        {L"C:\\Menu\\Editor", L"c:\\apps\\editor\\editor.exe"}, // ".lnk" found beside
        {L"C:\\Menu\\Readme.lnk", L".txt"},
        {L"C:\\Menu\\Tools.lnk", L"folder"},
        {L"C:\\Apps\\Tools", L"folder"},
        {L"C:\\Menu\\Broken.LNK", L"c:\\menu\\broken.lnk"}, // keyed by its own path
        {L"C:\\Gone\\Setup.Exe", L"c:\\gone\\setup.exe"},   // missing: asked by name only
        {L"C:\\Gone\\Notes.TXT", L".txt"},
    };
    // Working from the files: executables key by their lowercased full path, shortcuts by what
    // their target gives, folders by "folder", and other files by their lowercased extension.
    for (const auto& c : cases) {
        EXPECT_EQ(IconKeyOfFile(c.name, files.fs, files.links), c.key) << c.name;
    }
}

class ProgramIconCacheTest : public ::testing::Test {
protected:
    ProgramIconCache& Cache(bool heuristics = true) {
        // Each call builds a fresh cache on the fixture's fakes. The repaint callback counts
        // batches, and the error callback collects the reported texts.
        cache_ = std::make_unique<ProgramIconCache>(IconCacheServices{
            files.fs, files.links, source, [this] { ++batches; },
            [this](const std::wstring& text) { errors.push_back(text); }, heuristics});
        return *cache_;
    }
    // Runs one pass of the worker's job on the test thread and returns how many queued entries it
    // handled.
    size_t Drain() { return cache_->FetchQueued(stop); }

    Files files;
    FakeIconSource source;
    int batches = 0;
    std::vector<std::wstring> errors;
    std::atomic<bool> stop{false};

private:
    std::unique_ptr<ProgramIconCache> cache_;
};

TEST_F(ProgramIconCacheTest, AMissQueuesOnceAndTheWorkerFillsItInOneBatch) {
    ProgramIconCache& cache = Cache();
    // The first paint shows nothing; repeated paints, in any letter case,
    // queue each file once.
    EXPECT_EQ(cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE"), nullptr);
    EXPECT_EQ(cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE"), nullptr);
    EXPECT_EQ(cache.Lookup(L"c:\\apps\\editor\\editor.exe"), nullptr);
    EXPECT_EQ(cache.Lookup(L"C:\\Menu\\Tools.lnk"), nullptr);
    // Two entries after four lookups: the three editor lookups in both spellings share one, and
    // Tools.lnk is the other.
    EXPECT_EQ(cache.QueuedCount(), 2u);
    EXPECT_TRUE(source.Fetches().empty()) << "painting never fetches";

    // Both entries are fetched in one pass, and a single batch call follows it.
    EXPECT_EQ(Drain(), 2u);
    EXPECT_EQ(batches, 1) << "one repaint per batch, not per icon";
    EXPECT_EQ(cache.QueuedCount(), 0u);
    EXPECT_EQ(KeyOf(cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE")),
              L"c:\\apps\\editor\\editor.exe");
    EXPECT_EQ(KeyOf(cache.Lookup(L"C:\\Menu\\Tools.lnk")), L"folder");
    EXPECT_EQ(cache.QueuedCount(), 0u);
    // The other spelling was worked out on its own but shares the icon.
    EXPECT_EQ(cache.Lookup(L"c:\\apps\\editor\\editor.exe"), nullptr);
    Drain();
    EXPECT_EQ(cache.Lookup(L"c:\\apps\\editor\\editor.exe"),
              cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE"));
    // Each key was asked of the source once, so the pass for the lowercase spelling reused the
    // cached icon instead of fetching it again.
    EXPECT_EQ(source.Fetches(),
              (std::map<std::wstring, int>{{L"c:\\apps\\editor\\editor.exe", 1}, {L"folder", 1}}));
    EXPECT_EQ(Drain(), 0u);
    EXPECT_EQ(batches, 2) << "an empty queue tells nobody";
}

TEST_F(ProgramIconCacheTest, AFileOfACachedTypeIsServedAtOnce) {
    ProgramIconCache& cache = Cache();
    cache.Lookup(L"C:\\Docs\\First.txt");
    Drain();
    // With heuristics, the guess ".txt" from the name alone finds the icon already cached, so the
    // file is served without queueing.
    EXPECT_EQ(KeyOf(cache.Lookup(L"C:\\Docs\\Second.TXT")), L".txt");
    EXPECT_EQ(cache.QueuedCount(), 0u);
    // Executables never share: each waits for its own.
    cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE");
    Drain();
    // An executable's guess is empty, so it cannot borrow the other program's icon and has to
    // queue.
    EXPECT_EQ(cache.Lookup(L"C:\\Apps\\Other\\Other.exe"), nullptr);
    EXPECT_EQ(cache.QueuedCount(), 1u);
}

TEST_F(ProgramIconCacheTest, WithoutHeuristicsAPaintWorksTheKeyOutItself) {
    ProgramIconCache& cache = Cache(false);
    cache.Lookup(L"C:\\Docs\\First.txt");
    Drain();
    // Without heuristics the paint computes the key from the files on the spot, and still finds
    // ".txt" cached.
    EXPECT_EQ(KeyOf(cache.Lookup(L"C:\\Docs\\Second.TXT")), L".txt");
    EXPECT_EQ(cache.KeyFor(L"C:\\Menu\\Editor", false), L"c:\\apps\\editor\\editor.exe");
}

TEST_F(ProgramIconCacheTest, AKeyIsFixedTheFirstTimeItIsWorkedOut) {
    ProgramIconCache& cache = Cache();
    EXPECT_EQ(cache.KeyFor(L"C:\\Menu\\Editor.lnk", true), L"c:\\apps\\editor\\editor.exe");
    // Pointing the shortcut at another target afterwards does not change its key, whichever flag
    // KeyFor gets.
    files.links.Add(L"C:\\Menu\\Editor.lnk", L"C:\\Apps\\New\\New.exe");
    EXPECT_EQ(cache.KeyFor(L"C:\\Menu\\Editor.lnk", true), L"c:\\apps\\editor\\editor.exe");
    EXPECT_EQ(cache.KeyFor(L"C:\\Menu\\Editor.lnk", false), L"c:\\apps\\editor\\editor.exe");
}

TEST_F(ProgramIconCacheTest, FailuresAreReportedOnceAndDrawNothing) {
    source.failingKey = L".doc";
    source.emptyKey = L".xyz";
    ProgramIconCache& cache = Cache();
    // One key throws, one has no icon and one succeeds; the pass counts all three as handled.
    cache.Lookup(L"C:\\Docs\\A.doc");
    cache.Lookup(L"C:\\Docs\\B.xyz");
    cache.Lookup(L"C:\\Docs\\C.txt");
    EXPECT_EQ(Drain(), 3u);
    // Only the throwing key is reported; the key with no icon stays silent.
    EXPECT_EQ(errors, std::vector<std::wstring>{L"2: no icon service"});
    EXPECT_EQ(KeyOf(cache.Lookup(L"C:\\Docs\\C.txt")), L".txt") << "the worker went on";
    // Known to have none: not queued, fetched or reported again.
    EXPECT_EQ(cache.Lookup(L"C:\\Docs\\A.doc"), nullptr);
    EXPECT_EQ(cache.Lookup(L"C:\\Docs\\B.xyz"), nullptr);
    EXPECT_EQ(cache.QueuedCount(), 0u);
    // Still one call for ".doc", so the failure was remembered and not retried.
    EXPECT_EQ(source.Fetches()[L".doc"], 1);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ProgramIconCacheTest, ResetQueueAndStopLeaveWorkUndone) {
    ProgramIconCache& cache = Cache();
    cache.Lookup(L"C:\\Docs\\A.txt");
    // ResetQueue drops the queued entry, so the next pass has nothing to do.
    cache.ResetQueue();
    EXPECT_EQ(Drain(), 0u);
    cache.Lookup(L"C:\\Docs\\A.txt");
    // With stop set, the pass fetches nothing, leaves the entry queued and sends no batch.
    stop = true;
    EXPECT_EQ(Drain(), 0u);
    EXPECT_EQ(batches, 0);
    EXPECT_EQ(cache.QueuedCount(), 1u);
    EXPECT_TRUE(source.Fetches().empty());
}

// Painters on several threads against the real worker, whose repaint
// hand-over paints again from the worker's thread (as a window that
// repaints at once would): every icon arrives, each key is fetched once,
// and nothing waits forever.
TEST(ProgramIconCacheConcurrencyTest, PaintersAndTheWorkerNeverBlockEachOther) {
    Files files;
    std::vector<std::wstring> paths;
    for (int i = 0; i < 24; ++i) {
        const std::wstring path = L"C:\\Apps\\P" + std::to_wstring(i) + L"\\p.exe";
        files.fs.AddFile(path);
        paths.push_back(path);
    }
    paths.push_back(L"C:\\Docs\\one.txt");
    paths.push_back(L"C:\\Menu\\Tools.lnk");
    FakeIconSource source;
    std::atomic<int> batches{0};
    // The repaint callback needs the cache it belongs to. self is set right after construction and
    // before the worker starts, so the callback never sees a null pointer.
    ProgramIconCache* self = nullptr;
    ProgramIconCache cache(IconCacheServices{files.fs,
                                             files.links,
                                             source,
                                             [&] {
                                                 ++batches;
                                                 // Paints again from inside the batch callback, on
                                                 // the worker's thread. The test finishes only if
                                                 // this does not block the worker.
                                                 self->Lookup(L"C:\\Docs\\one.txt");
                                             },
                                             {},
                                             true});
    self = &cache;
    // A shared deadline turns a hang or a lost icon into a counted failure instead of a test that
    // never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::atomic<int> painterFailures{0};
    {
        IconCacheWorker worker(cache, std::chrono::milliseconds(5));
        std::vector<std::thread> painters;
        for (int t = 0; t < 4; ++t) {
            painters.emplace_back([&, t] {
                for (;;) {
                    size_t shown = 0;
                    for (size_t i = 0; i < paths.size(); ++i) {
                        // Each painter starts seven paths further on than the one before, so the
                        // four painters ask for the same keys in different orders.
                        const auto& path = paths[(i + t * 7) % paths.size()];
                        shown += cache.Lookup(path) != nullptr;
                    }
                    if (shown == paths.size()) {
                        return;
                    }
                    if (std::chrono::steady_clock::now() > deadline) {
                        ++painterFailures;
                        return;
                    }
                    std::this_thread::yield();
                }
            });
        }
        for (auto& painter : painters) {
            painter.join();
        }
    }
    ASSERT_EQ(painterFailures.load(), 0) << "not every icon arrived";
    EXPECT_GE(batches.load(), 1);
    const auto fetches = source.Fetches();
    // The 24 executables are keyed by their own paths, plus ".txt" and "folder": 26 keys. Each is
    // fetched exactly once, although four painters and the callback all missed on them.
    EXPECT_EQ(fetches.size(), 26u);
    for (const auto& [key, count] : fetches) {
        EXPECT_EQ(count, 1) << key;
    }
    for (const auto& path : paths) {
        // Every path ends up holding the icon of the key that KeyFor gives it.
        EXPECT_EQ(KeyOf(cache.Lookup(path)), cache.KeyFor(path, true)) << path;
    }
}

} // namespace
} // namespace torvik

namespace torvik {
namespace {

// Shared with RecordIconFailure, which runs on the worker thread; the condition variable wakes the
// test when a report arrives.
std::mutex gIconFailureMutex;
std::condition_variable gIconFailureReported;
std::vector<std::wstring> gIconFailures; // "class: text"

void RecordIconFailure(const std::wstring& text) {
    {
        const std::lock_guard lock(gIconFailureMutex);
        // Each entry reads "worker name: text", using the name of the thread that reports.
        gIconFailures.push_back(CurrentWorkerName() + L": " + text);
    }
    gIconFailureReported.notify_all();
}

// A failure that escapes the fetching (here the repaint hand-over) ends the
// icon thread and goes to the crash report under the thread's name, instead
// of ending the process.
TEST(IconCacheWorkerTest, AFailureEndsTheThreadAndIsReportedNotTheProcess) {
    // Starts from an empty list, so the count below holds only this test's reports.
    gIconFailures.clear();
    SetWorkerFailureSink(RecordIconFailure);
    Files files;
    FakeIconSource source;
    // Every batch callback throws, so the first finished batch ends the worker.
    ProgramIconCache cache(IconCacheServices{
        files.fs, files.links, source, [] { throw TorvikError(L"repaint failed"); }, {}, true});
    {
        IconCacheWorker worker(cache, std::chrono::milliseconds(5));
        cache.Lookup(L"C:\\Apps\\Editor\\Editor.EXE");
        // The lock is declared after the worker, so it is released before the worker is destroyed
        // at the end of the scope.
        std::unique_lock lock(gIconFailureMutex);
        EXPECT_TRUE(gIconFailureReported.wait_for(lock, std::chrono::seconds(20),
                                                  [] { return !gIconFailures.empty(); }));
    }
    // Removes the sink, so later tests do not report into these globals.
    SetWorkerFailureSink(nullptr);
    ASSERT_EQ(gIconFailures.size(), 1u);
    // The report names the worker thread and carries the thrown text.
    EXPECT_EQ(gIconFailures[0], L"TThreadIcons: repaint failed");
}

} // namespace
} // namespace torvik
