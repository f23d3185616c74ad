#include "common/WorkerThreads.h"

#include <algorithm>
#include <atomic>

#include "common/DiagnosticLog.h"
#include "common/Guarded.h"

namespace torvik {
namespace {

Guarded<std::vector<NamedWorker>>& Registered() {
    static Guarded<std::vector<NamedWorker>> workers;
    return workers;
}

thread_local std::wstring tWorkerName;
std::atomic<ThreadIdSource> threadIdSource{nullptr};
std::atomic<WorkerFailureSink> failureSink{nullptr};

} // namespace

WorkerThreadName::WorkerThreadName(std::wstring className) : threadId_(CurrentThreadId()) {
    NoteDiagnostic(className + L" started");
    tWorkerName = className;
    Registered().With([&](std::vector<NamedWorker>& all) {
        all.push_back({threadId_, std::move(className)});
    });
}

WorkerThreadName::~WorkerThreadName() {
    NoteDiagnostic(tWorkerName + L" ended");
    tWorkerName.clear();
    Registered().With([&](std::vector<NamedWorker>& all) {
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const NamedWorker& w) { return w.threadId == threadId_; });
        if (it != all.end()) {
            all.erase(it);
        }
    });
}

std::vector<NamedWorker> NamedWorkers() {
    return Registered().With([](const std::vector<NamedWorker>& all) { return all; });
}

std::wstring CurrentWorkerName() {
    return tWorkerName;
}

void SetThreadIdSource(ThreadIdSource source) {
    threadIdSource = source;
}

uint32_t CurrentThreadId() {
    const ThreadIdSource source = threadIdSource.load();
    return source != nullptr ? source() : 0;
}

void SetWorkerFailureSink(WorkerFailureSink sink) {
    failureSink = sink;
}

void ReportWorkerFailure(const std::wstring& text) {
    if (const WorkerFailureSink sink = failureSink.load()) {
        sink(text);
    }
}

} // namespace torvik
