#include "support/CrashReporter.h"

#include "common/Text.h"
#include "support/CrashReportPost.h"

namespace torvik {
namespace {

// Set while this thread builds a report, so that a failure inside the
// crash handling does not report itself without end.
thread_local bool tReporting = false;

} // namespace

CrashReporter::CrashReporter(CrashPlatform& platform, CrashReportOutlet& outlet,
                             std::function<std::vector<std::wstring>()> secrets)
    : platform_(platform), outlet_(outlet), secrets_(std::move(secrets)) {}

bool CrashReporter::Handle(const UnhandledException& exception,
                           CrashReportOutlet& outlet) noexcept {
    if (tReporting) {
        return false;
    }
    tReporting = true;
    bool built = false;
    try {
        Report(exception, outlet);
        built = true;
    } catch (...) {
        // Whatever fails while reporting is dropped: the program goes on.
    }
    tReporting = false;
    return built;
}

CrashFacts CrashReporter::FactsOf(const UnhandledException& exception) {
    CrashFacts facts;
    facts.mainThreadId = platform_.MainThreadId();
    facts.failingThreadId = exception.threadId;
    facts.failingThreadClass = exception.threadClass;
    facts.failingStack = exception.stack;
    facts.exceptionClass = exception.className;
    facts.exceptionMessage = exception.message;
    facts.exceptionAddress = exception.address;
    if (facts.failingThreadId != facts.mainThreadId) {
        if (auto stack = platform_.StackOf(facts.mainThreadId)) {
            facts.mainStackTaken = true;
            facts.mainStack = std::move(*stack);
        }
    }
    for (const RunningWorker& worker : platform_.RunningWorkers()) {
        if (worker.threadId == facts.failingThreadId || worker.threadId == facts.mainThreadId) {
            continue;
        }
        if (auto stack = platform_.StackOf(worker.threadId)) {
            facts.workerStacks.push_back({worker.className, std::move(*stack)});
        }
    }
    return facts;
}

void CrashReporter::Report(const UnhandledException& exception, CrashReportOutlet& outlet) {
    std::vector<std::wstring> diagnostic = diagnostics_.Take();
    const std::vector<std::wstring> secrets = secrets_ ? secrets_() : std::vector<std::wstring>{};
    // The whole message loses its secrets before it is cut to the report's
    // bound, so that no cut leaves a piece of one behind; the stacks and
    // the system's facts are the program's own and hold none.
    UnhandledException redacted = exception;
    redacted.message = RedactSecrets(exception.message, secrets);
    const CrashFacts facts = FactsOf(redacted);
    const CrashSystemInfo system = platform_.SystemInfo();
    const ExceptionReportText text = BuildExceptionReport(facts, system);

    CrashReportPost post;
    post.application = FileNamePart(system.applicationFile);
    post.build = system.applicationVersion;
    post.exception = BoundedCrashMessage(redacted.message);
    post.report = text.report;
    post.windowsVersion = system.windowsVersionLine;
    post.upSeconds = platform_.UpSeconds();
    post.shutdownSignal = system.shutdownSignal;
    post.diagnosticLines = std::move(diagnostic);
    outlet.SendInBackground(CrashReportForm(post, secrets));

    if (openDialogs_ <= kMaxOpenCrashDialogs) {
        try {
            outlet.ShowDialog(post.exception, JoinLines(text.details));
        } catch (...) {
            // A dialog that cannot be shown leaves the report sent.
        }
    }
}

} // namespace torvik
