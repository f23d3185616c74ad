/*
 * Keeps a heap-held registry of named worker threads behind a Guarded lock, plus a thread_local
 * pointer to each thread's innermost WorkerThreadName, linked to earlier names through outer_ so
 * names nest like a stack. Constructing a name notes its start, registers it and makes it
 * innermost; destroying it runs its end actions last-added first, notes its end, restores the
 * outer name and removes the thread's last registry entry. The thread id and failure sinks are
 * atomic function pointers that do nothing until set.
 */
#include "common/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "common/DiagnosticLog.h"
#include "common/Guarded.h"

namespace torvik {
namespace {

// Never destroyed: a detached worker may end while the program's static
// objects are being destroyed.
Guarded<std::vector<NamedWorker>>& Registered() {
    static auto* const workers = new Guarded<std::vector<NamedWorker>>;
    return *workers;
}

// Plain pointers only (see ForThisWorker).
thread_local WorkerThreadName* tInnermost = nullptr;
std::atomic<ThreadIdSource> threadIdSource{nullptr};
std::atomic<WorkerFailureSink> failureSink{nullptr};

} // namespace

WorkerThreadName::WorkerThreadName(std::wstring className)
    : threadId_(CurrentThreadId()), className_(std::move(className)), outer_(tInnermost) {
    NoteDiagnostic(className_ + L" started");
    Registered().With([&](std::vector<NamedWorker>& all) {
        all.push_back({threadId_, className_});
    });
    tInnermost = this;
}

WorkerThreadName::~WorkerThreadName() {
    while (!atEnd_.empty()) {
        // Each action is moved out and popped before it runs, so an action that calls AtWorkerEnd
        // adds to this same list and the loop still runs the new one.
        const std::function<void()> end = std::move(atEnd_.back());
        atEnd_.pop_back();
        try {
            end();
        } catch (...) {
            // The thread ends all the same.
        }
    }
    NoteDiagnostic(className_ + L" ended");
    tInnermost = outer_;
    Registered().With([&](std::vector<NamedWorker>& all) {
        // The innermost name of the thread is the last it registered.
        const auto it = std::find_if(all.rbegin(), all.rend(),
                                     [&](const NamedWorker& w) { return w.threadId == threadId_; });
        if (it != all.rend()) {
            // std::next(it).base() is the forward iterator to the same element; with entries A(5),
            // B(7), C(5), thread 5's name removes C and leaves A.
            all.erase(std::next(it).base());
        }
    });
}

std::vector<NamedWorker> NamedWorkers() {
    // Returns a copy taken under the lock, so callers never hold the registry.
    return Registered().With([](const std::vector<NamedWorker>& all) { return all; });
}

std::wstring CurrentWorkerName() {
    return tInnermost != nullptr ? tInnermost->className_ : std::wstring();
}

// On a thread with no name the action is dropped and never runs.
bool AtWorkerEnd(std::function<void()> end) {
    if (tInnermost == nullptr) {
        return false;
    }
    tInnermost->atEnd_.push_back(std::move(end));
    return true;
}

void SetThreadIdSource(ThreadIdSource source) {
    threadIdSource = source;
}

uint32_t CurrentThreadId() {
    const ThreadIdSource source = threadIdSource.load();
    // 0 until a source is set.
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
