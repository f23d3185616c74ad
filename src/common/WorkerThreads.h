#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvik {

// The program's worker threads as crash reports name them: each registers
// itself under the class name it goes by (TThreadScan, TThreadIcons ...)
// for as long as it runs, noting its start and end as diagnostic lines, and
// hands a failure that ends its run to the program's crash handling.

// Registers the calling thread for the life of the object, and ends what
// the thread keeps for itself (ForThisWorker) when it goes.
class WorkerThreadName {
public:
    explicit WorkerThreadName(std::wstring className);
    ~WorkerThreadName();
    WorkerThreadName(const WorkerThreadName&) = delete;
    WorkerThreadName& operator=(const WorkerThreadName&) = delete;

private:
    friend bool AtWorkerEnd(std::function<void()> end);
    friend std::wstring CurrentWorkerName();

    uint32_t threadId_;
    std::wstring className_;
    WorkerThreadName* outer_; // a name the thread registered before this one
    std::vector<std::function<void()>> atEnd_;
};

struct NamedWorker {
    uint32_t threadId = 0;
    std::wstring className;
};
// The registered threads now running, in the order they registered.
std::vector<NamedWorker> NamedWorkers();
// The calling thread's class name; empty when it registered none.
std::wstring CurrentWorkerName();

// Runs end on the calling thread when its innermost WorkerThreadName goes,
// the last registered first. On a thread without a name it runs nothing and
// returns false: what the thread keeps then lasts as long as the process.
bool AtWorkerEnd(std::function<void()> end);

// The calling thread's own T (a COM apartment, a class factory ...), made at
// the first call and ended on the thread with its worker's name.
// Not a thread_local T: with the Windows build's runtime, a thread's
// thread_local storage is released before the destructors of the objects in
// it run, so such a destructor works on freed memory. Only trivially
// destructible types are declared thread_local in this program.
template <class T> T& ForThisWorker() {
    thread_local T* value = nullptr;
    if (value == nullptr) {
        value = new T;
        AtWorkerEnd([] {
            delete value;
            value = nullptr;
        });
    }
    return *value;
}

// The system's id of the calling thread (GetCurrentThreadId on Windows).
// Set once at start-up, before any worker runs; until then every thread
// counts as id 0.
using ThreadIdSource = uint32_t (*)();
void SetThreadIdSource(ThreadIdSource source);
uint32_t CurrentThreadId();

// Where a worker's failure goes: called on the failing thread, inside the
// catch block that caught it, with its message. Nothing is done until the
// program sets a sink.
using WorkerFailureSink = void (*)(const std::wstring& text);
void SetWorkerFailureSink(WorkerFailureSink sink);
void ReportWorkerFailure(const std::wstring& text);

} // namespace torvik
