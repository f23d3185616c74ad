#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace torvik {

// The program's worker threads as crash reports name them: each registers
// itself under the class name it goes by (TThreadScan, TThreadIcons ...)
// for as long as it runs, noting its start and end as diagnostic lines, and
// hands a failure that ends its run to the program's crash handling.

// Registers the calling thread for the life of the object.
class WorkerThreadName {
public:
    explicit WorkerThreadName(std::wstring className);
    ~WorkerThreadName();
    WorkerThreadName(const WorkerThreadName&) = delete;
    WorkerThreadName& operator=(const WorkerThreadName&) = delete;

private:
    uint32_t threadId_;
};

struct NamedWorker {
    uint32_t threadId = 0;
    std::wstring className;
};
// The registered threads now running, in the order they registered.
std::vector<NamedWorker> NamedWorkers();
// The calling thread's class name; empty when it registered none.
std::wstring CurrentWorkerName();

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
