/*
 * Runs one function on its own thread and hands back its end and any failure message. Run stores
 * error_ and ended_ under mutex_ and wakes endedChanged_, which WaitEnded waits on, while Join and
 * the destructor wait for the thread itself.
 */
#include "inventory/WorkerThread.h"

#include "common/Error.h"
#include "common/WorkerThreads.h"

namespace torvik {

WorkerThread::WorkerThread(std::function<void()> body, std::wstring className)
    : thread_([this, body = std::move(body), className = std::move(className)] {
          Run(body, className);
      }) {}

WorkerThread::~WorkerThread() {
    // Destroying a std::thread that is still joinable would call std::terminate.
    Join();
}

void WorkerThread::Run(const std::function<void()>& body, const std::wstring& className) {
    std::optional<std::wstring> error;
    {
        const WorkerThreadName name(className);
        try {
            body();
        } catch (...) {
            error = CurrentExceptionText();
            // The crash report, while the failing thread still runs.
            ReportWorkerFailure(*error);
        }
    }
    // The thread-name object's scope has already closed here, before ended_ is set and the waiters
    // are woken.
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    ended_ = true;
    endedChanged_.notify_all();
}

bool WorkerThread::WaitEnded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate also returns at once when the run ended before the wait began.
    return endedChanged_.wait_for(lock, timeout, [this] { return ended_; });
}

void WorkerThread::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace torvik
