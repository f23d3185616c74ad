#include "ui/IconCacheWorker.h"

#include "common/Error.h"
#include "common/WorkerThreads.h"

namespace torvik {

IconCacheWorker::IconCacheWorker(ProgramIconCache& cache, std::chrono::milliseconds idlePeriod)
    : cache_(cache), idlePeriod_(idlePeriod), thread_([this] { Run(); }) {}

IconCacheWorker::~IconCacheWorker() {
    stop_.store(true);
    cache_.WakeWaiters();
    thread_.join();
}

void IconCacheWorker::Run() {
    const WorkerThreadName name(L"TThreadIcons");
    // A failure would otherwise end the process: it ends the icon fetching
    // instead, and goes to the crash report.
    try {
        while (!stop_.load()) {
            if (cache_.WaitForQueued(idlePeriod_)) {
                cache_.FetchQueued(stop_);
            }
        }
    } catch (...) {
        ReportWorkerFailure(CurrentExceptionText());
    }
}

} // namespace torvik
