/*
 * Drives TThreadGetProgramDetails against GatedService, a fake transport that holds back each
 * reply until the test releases it. This lets a test keep a fetch open while it makes further
 * requests or closes the thread. The thread asks the factory for a new transport for each fetch
 * and posts a form naming the program. It publishes what it got through LastProcessed, which the
 * tests poll with WaitProcessed. The cases cover when the background thread starts, which waiting
 * request is sent next, how a transport error becomes a result, and what closing does to a pending
 * request.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "ui/ProgramDetailsThread.h"

namespace torvik {
namespace {

using namespace std::chrono_literals;

// A service whose replies wait until the test lets each one go; the reply
// names the program it answers, so a mixed-up pair shows.
class GatedService {
public:
    // Forwards every Post to the shared service, so all transports the factory makes wait at the
    // same gate.
    class Transport : public ServiceTransport {
    public:
        explicit Transport(GatedService& service) : service_(service) {}
        ServiceReply Post(const std::wstring& url, const MultipartFields& form) override {
            return service_.Answer(url, form);
        }

    private:
        GatedService& service_;
    };

    // Counts every transport the thread asks for; the tests use the count to show that each fetch
    // gets a new one.
    TThreadGetProgramDetails::NewTransport Factory() {
        return [this] {
            const std::lock_guard lock(mutex_);
            ++transports_;
            return std::make_unique<Transport>(*this);
        };
    }
    // Waits until n requests have arrived.
    bool WaitStarted(size_t n) {
        std::unique_lock lock(mutex_);
        // Gives up after ten seconds, so a lost request fails the test instead of hanging it.
        return changed_.wait_for(lock, 10s, [&] { return forms_.size() >= n; });
    }
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            ++released_;
        }
        changed_.notify_all();
    }
    std::vector<MultipartFields> Forms() {
        const std::lock_guard lock(mutex_);
        return forms_;
    }
    int Transports() {
        const std::lock_guard lock(mutex_);
        return transports_;
    }
    std::wstring failFor; // a program whose request gets no reply

private:
    ServiceReply Answer(const std::wstring& url, const MultipartFields& form) {
        std::unique_lock lock(mutex_);
        forms_.push_back(form);
        urls_.push_back(url);
        const size_t mine = forms_.size();
        changed_.notify_all();
        // Requests leave in arrival order, because the count of releases is cumulative. The second
        // request to arrive waits until Release has been called twice. If a Release came before
        // the request arrived, the request passes at once.
        changed_.wait(lock, [&] { return released_ >= mine; });
        // Fields 3 and 4 of the form are program_name and exe_filename, in the order checked by
        // the next-request test.
        const std::wstring name = form.TextFields().at(3).value;
        if (name == failFor) {
            throw ServiceTransportError(L"Wininet error # 12029", 12029);
        }
        // Answers with a [popularity] section naming the program and its file, e.g. "A A.exe", so
        // a reply given to the wrong request shows.
        return {false, {L"[popularity]", name + L" " + form.TextFields().at(4).value}};
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MultipartFields> forms_;
    std::vector<std::wstring> urls_;
    size_t released_ = 0;
    int transports_ = 0;
};

// Build and header are the same for every request; only the program record changes with the name.
ProgramDetailsRequest RequestFor(const std::wstring& name) {
    return {L"http://127.0.0.1:1245/VersionChecker.aspx",
            L"321",
            L"the header",
            {name, name + L".exe"}};
}

// Waits until the thread has completed a fetch of the program.
bool WaitProcessed(const TThreadGetProgramDetails& thread, const std::wstring& name) {
    // Polls up to 1000 times at 10 ms, about ten seconds in all.
    for (int i = 0; i < 1000; ++i) {
        if (thread.LastProcessed().program.ProgramName == name) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The threads of this process; nothing where the system does not list them.
std::optional<size_t> ThreadCount() {
    std::error_code error;
    // Each entry of /proc/self/task is one thread of this process; where the folder cannot be
    // read, the count is unknown.
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

TEST(ProgramDetailsThreadTest, TheThreadStartsWithTheFirstRequest) {
    GatedService service;
    const auto before = ThreadCount();
    if (!before) {
        GTEST_SKIP() << "this system does not list a process's threads";
    }
    {
        // Constructing and destroying the object without a request must leave the thread count
        // unchanged.
        TThreadGetProgramDetails unused(service.Factory(), 5ms);
        EXPECT_EQ(ThreadCount(), before) << "no thread while no program is asked for";
    }
    TThreadGetProgramDetails thread(service.Factory(), 5ms);
    thread.Request(RequestFor(L"A"));
    ASSERT_TRUE(service.WaitStarted(1));
    EXPECT_EQ(ThreadCount(), *before + 1);
    thread.Request(RequestFor(L"B"));
    // A is released only after B is requested, so the same thread has to pick up B once A is done.
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"A"));
    ASSERT_TRUE(service.WaitStarted(2));
    EXPECT_EQ(ThreadCount(), *before + 1) << "one thread for every request";
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"B"));
    EXPECT_EQ(service.Transports(), 2);
}

TEST(ProgramDetailsThreadTest, OnlyTheLastRequestMadeDuringAFetchIsFetchedNext) {
    GatedService service;
    TThreadGetProgramDetails thread(service.Factory(), 5ms);
    thread.Request(RequestFor(L"A"));
    ASSERT_TRUE(service.WaitStarted(1));
    EXPECT_TRUE(thread.Working(L"A", L"A.exe"));
    EXPECT_FALSE(thread.Working(L"A", L"a.exe")) << "compared exactly";

    // B and C arrive while A is fetched: B never goes out.
    thread.Request(RequestFor(L"B"));
    thread.Request(RequestFor(L"C"));
    // C has replaced B as the waiting request, and Working answers for the waiting program as well
    // as the one in flight.
    EXPECT_TRUE(thread.Working(L"C", L"C.exe"));
    EXPECT_FALSE(thread.Working(L"B", L"B.exe"));
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"A"));
    const ProgramDetailsResult a = thread.LastProcessed();
    EXPECT_EQ(a.program, (TProgramRecord2{L"A", L"A.exe"}));
    EXPECT_EQ(a.reply, (std::vector<std::wstring>{L"[popularity]", L"A A.exe"}));

    ASSERT_TRUE(service.WaitStarted(2));
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"C"));
    EXPECT_EQ(thread.LastProcessed().reply[1], L"C C.exe");
    // Once C is done nothing is in flight or waiting, so Working is false again.
    EXPECT_FALSE(thread.Working(L"C", L"C.exe"));

    const auto forms = service.Forms();
    ASSERT_EQ(forms.size(), 2u);
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    for (const auto& field : forms[1].TextFields()) {
        fields.emplace_back(field.name, field.value);
    }
    // The form of the second fetch, field by field in the order sent.
    EXPECT_EQ(fields,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"build", L"321"},
                                                                  {L"header", L"the header"},
                                                                  {L"mode", L"community_get_notes"},
                                                                  {L"program_name", L"C"},
                                                                  {L"exe_filename", L"C.exe"}}));
    EXPECT_EQ(service.Transports(), 2) << "a client of its own for each request";
}

TEST(ProgramDetailsThreadTest, AFailedFetchIsAResultAndTheThreadGoesOn) {
    GatedService service;
    service.failFor = L"Down";
    TThreadGetProgramDetails thread(service.Factory(), 5ms);
    thread.Request(RequestFor(L"Down"));
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"Down"));
    const ProgramDetailsResult failed = thread.LastProcessed();
    // A failed fetch still ends as a result, with no reply lines and the transport's message as
    // its error.
    EXPECT_TRUE(failed.reply.empty());
    EXPECT_EQ(failed.error, L"Wininet error # 12029");

    thread.Request(RequestFor(L"Up"));
    service.Release();
    ASSERT_TRUE(WaitProcessed(thread, L"Up"));
    EXPECT_EQ(thread.LastProcessed().error, L"");
}

TEST(ProgramDetailsThreadTest, ClosingWhileAFetchRunsWaitsForItAndFetchesNothingMore) {
    GatedService service;
    std::thread releaser;
    {
        TThreadGetProgramDetails thread(service.Factory(), 5ms);
        thread.Request(RequestFor(L"A"));
        ASSERT_TRUE(service.WaitStarted(1));
        thread.Request(RequestFor(L"B"));
        // A's reply comes only once closing has begun.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            // Released twice, so that if B were sent too its fetch would not hold up closing; the
            // form count below then shows whether it was.
            service.Release();
            service.Release();
        });
    }
    if (releaser.joinable()) {
        releaser.join();
    }
    ASSERT_EQ(service.Forms().size(), 1u) << "B was pending when the window closed";
    EXPECT_EQ(service.Forms()[0].TextFields().at(3).value, L"A");
}

} // namespace
} // namespace torvik
