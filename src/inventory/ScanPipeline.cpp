/*
 * Runs the inventory scan: each step (listing the shortcut folders, resolving the shortcuts,
 * reading the executables) runs on a worker thread while the main thread turns a wait loop that
 * keeps window messages flowing. RunWorker owns the single worker slot, RescanPipeline's scanLock_
 * spans the whole scan, and the global CancelRequested and AppClosing flags end any step early.
 * Results pass along: listed files feed resolution, resolved candidates go into LinkCandidateList,
 * and MergePrograms turns them into TempProgramList before publishing it or handing it to the
 * check.
 */
#include "inventory/ScanPipeline.h"

#include "common/PathUtils.h"
#include "common/ProcessFlags.h"
#include "common/ScopeExit.h"
#include "inventory/ThreadResolveLinks.h"
#include "inventory/ThreadScanExes.h"

namespace torvik {
namespace {

bool StopRequested() {
    // Checked before and after each step's wait; either flag set makes the step end as Stopped.
    return CancelRequested || AppClosing;
}

} // namespace

void TThreadScan::Execute(const FileSystem& fs, const FileTimeToDateTimeFn& fileTimeToDateTime) {
    filesAr = ScanDirectory(fs, fileTimeToDateTime, Paths, Recursive, IncludeStr, ExcludeStr);
    // Set only after ScanDirectory returns, so a throwing walk leaves it false and its files
    // unused.
    IsFinished = true;
}

ShortcutFolders ShortcutFoldersOf(const AppFolders& folders) {
    return {folders.StartMenuFolder(), folders.CommonStartMenuFolder(), folders.QuickLaunchFolder(),
            folders.DesktopFolder()};
}

std::wstring Rotate(const std::wstring& spinner) {
    if (spinner == L"-") {
        return L"\\";
    }
    if (spinner == L"\\") {
        return L"|";
    }
    if (spinner == L"|") {
        return L"/";
    }
    // Any other text, the empty one too, starts the cycle at "-".
    return L"-";
}

ScanPipeline::ScanPipeline(ScanServices services, ProgramLists& lists, TCachedLibrary& cache,
                           ScanHooks& hooks)
    : services_(std::move(services)), lists_(lists), cache_(cache), hooks_(hooks) {}

ScanPipeline::WorkerEnd ScanPipeline::RunWorker(const wchar_t* className,
                                                std::function<void()> body, bool folderWalk) {
    // A window message handled in a wait loop may ask for another step
    // (the diagnostics scan): one worker at a time.
    if (worker_) {
        hooks_.PopupMsg(L"Scan already in progress...");
        // A refusal reports Stopped, so the caller drops the step's result as it would for a
        // cancel.
        return WorkerEnd::Stopped;
    }
    worker_ = std::make_unique<WorkerThread>(std::move(body), className);
    // The worker reads and writes the caller's locals: it must have ended
    // before this frame is left, by any way.
    const ScopeExit join([this] {
        // Runs even when WaitLoopTurn throws, so no worker outlives the locals it uses.
        worker_->Join();
        worker_.reset();
    });
    // The worker ends the wait as soon as it is done; otherwise the loop
    // turns every WaitInterval.
    while (!worker_->WaitEnded(WaitInterval) && !StopRequested()) {
        hooks_.WaitLoopTurn();
        // Only the folder listing is told through ScanStopFlag to stop on close; a cancel alone
        // lets it finish.
        if (folderWalk && AppClosing) {
            ScanStopFlag = true;
        }
    }
    // Repeated for a loop that ended, or never turned, with AppClosing already set, so the listing
    // is told to stop before the Join waits for it.
    if (folderWalk && AppClosing) {
        ScanStopFlag = true;
    }
    worker_->Join();
    // A worker error wins over a stop request: it is reported and Failed is returned.
    if (worker_->Error()) {
        hooks_.ReportWorkerError(*worker_->Error());
        return WorkerEnd::Failed;
    }
    // A stop seen only after the worker completed still makes the step Stopped.
    return StopRequested() ? WorkerEnd::Stopped : WorkerEnd::Completed;
}

std::vector<TFileType> ScanPipeline::RunScanThread(const std::wstring& folder, bool recursive,
                                                   const std::wstring& includeStr,
                                                   const std::wstring& excludeStr) {
    if (StopRequested()) {
        return {};
    }
    TThreadScan scan;
    scan.Paths = folder;
    scan.Recursive = recursive;
    scan.IncludeStr = includeStr;
    scan.ExcludeStr = excludeStr;
    const WorkerEnd end = RunWorker(
        L"TThreadScan", [&] { scan.Execute(services_.fs, services_.fileTimeToDateTime); }, true);
    if (end != WorkerEnd::Completed || !scan.IsFinished) {
        return {};
    }
    return std::move(scan.filesAr);
}

void ScanPipeline::RunResolveLinks(const std::vector<TFileType>& files) {
    if (StopRequested()) {
        return;
    }
    const ResolveLinksContext context{services_.links, services_.fs, services_.facts,
                                      services_.windowsFolder};
    TThreadResolveLinks resolve(files, context);
    const WorkerEnd end = RunWorker(
        L"TThreadResolveLinks", [&] { resolve.Execute(); }, false);
    // A failure after some shortcuts still hands over those it resolved.
    if (end == WorkerEnd::Stopped || !resolve._finished) {
        return;
    }
    for (auto& record : resolve.LinkResultList) {
        lists_.LinkCandidateList.push_back(std::move(record));
    }
}

void ScanPipeline::ScanStartMenu() {
    for (const auto* folder : {&Folders.StartMenu, &Folders.CommonStartMenu}) {
        // Both start menus are walked recursively for *.lnk files, each listing resolved before
        // the next folder is listed.
        const auto files = RunScanThread(ForceTrailingBackslash(*folder), true, L"*.lnk", L"");
        RunResolveLinks(files);
    }
}

void ScanPipeline::ScanQuickLaunch() {
    RunResolveLinks(
        RunScanThread(ForceTrailingBackslash(Folders.QuickLaunch), true, L"*.lnk", L""));
    // Only the shortcuts lying on the desktop itself.
    RunResolveLinks(RunScanThread(ForceTrailingBackslash(Folders.Desktop), false, L"*.lnk", L""));
}

bool ScanPipeline::MergePrograms() {
    lists_.TempProgramList.clear();
    for (const auto& candidate : lists_.LinkCandidateList) {
        // AddProgramTemp returns the existing index for a repeated name and file name (trimmed,
        // ASCII case-insensitive), so two shortcuts "Tool" to tool.exe make one record.
        lists_.AddProgramTemp(candidate.LinkName, candidate.TargetExePath, candidate.TargetExeFile);
    }
    // Read before the stop check, so ExclusionList reflects this scan even when it stops here.
    exclusionList_ = hooks_.ExclusionLines();
    if (StopRequested()) {
        return false;
    }
    TThreadScanEXEs exes(lists_.TempProgramList, cache_, services_.fs, services_.facts,
                         exclusionList_);
    if (RunWorker(
            L"TThreadScanEXEs", [&] { exes.Execute(); }, false) != WorkerEnd::Completed ||
        !exes._finished) {
        return false;
    }
    // While a check builds the list, the records stay in TempProgramList for it; otherwise they
    // move to ProgramList and the view is refilled.
    if (BuildingForCheck) {
        hooks_.ApplyLastReplyToTempList();
    } else {
        lists_.PublishPrograms(hooks_.ProgramListView());
    }
    return true;
}

bool ScanPipeline::RescanPrograms() {
    // scanLock_ covers the whole scan across its several workers, while worker_ covers only one
    // step.
    if (scanLock_) {
        hooks_.PopupMsg(L"Scan already in progress...");
        return false;
    }
    hooks_.SaveSelection();
    scanLock_ = true;
    // Runs on every exit, a throw included, and releases the lock last.
    const ScopeExit release([this] {
        hooks_.HideBusyLabel();
        hooks_.Resort();
        hooks_.RestoreSelection();
        scanLock_ = false;
    });
    hooks_.ShowBusyLabel(L"Building programs list...");
    ScanStartMenu();
    ScanQuickLaunch();
    hooks_.ShowBusyLabel(L"Building programs list......");
    return MergePrograms();
}

void ScanPipeline::SaveCacheAtClose() {
    // Both flags go up before the join so that the waiting loop and a running folder walk end
    // soon.
    AppClosing = true;
    ScanStopFlag = true;
    // Called from a window message handled inside a wait loop: the worker of
    // that loop may still be reading executables into the cache.
    if (worker_) {
        // Only joined here; the waiting RunWorker frame clears the slot when its own exit runs.
        worker_->Join();
    }
    if (cache_.CacheModified) {
        // Skipped unless CacheModified is set.
        cache_.SaveCachedLibrary();
    }
}

} // namespace torvik
