#include "ui/ProgramDetailsArea.h"

namespace torvik {

void ProgramDetailsArea::ShowProgramDetails(const TProgramRecord2& program,
                                            const TProgramRecord* record) {
    // Asked again while its fetch runs or after it: nothing to do.
    if (active_ == program) {
        return;
    }
    active_ = program;
    view_.SetProgramName(program.ProgramName);
    view_.ShowDetailsPage();
    if (record != nullptr) {
        view_.SetRecord(record->TargetExeFilename, record->TargetExePath, record->TargetExeVersion);
    } else {
        view_.SetRecord(L"", L"", L"");
    }
    view_.ResetContribution();
    view_.ShowDetailsLoading(true);
    view_.ShowDetails(DownloadingDetailsTexts());
    activeServiceUrl_ = address_.serviceUrl();
    // An earlier fetch of this program may be shown while this one runs.
    firstCurrentFetch_ = 0;
    thread_.Request({activeServiceUrl_, address_.build, address_.header(), program});
}

void ProgramDetailsArea::FetchAgain() {
    if (active_.ProgramName.empty()) {
        return;
    }
    view_.ShowDetailsLoading(true);
    firstCurrentFetch_ =
        thread_.Request({activeServiceUrl_, address_.build, address_.header(), active_});
}

bool ProgramDetailsArea::ApplyProgramDetails(const TProgramRecord2& program) {
    // The program and its reply come from one completed fetch, read once.
    const ProgramDetailsResult result = thread_.LastProcessed();
    if (result.program != program || program != active_ || result.number < firstCurrentFetch_) {
        return false;
    }
    ProgramDetailsTexts texts =
        ReadProgramDetails(result.reply, address_.programPageBase(activeServiceUrl_));
    if (!result.error.empty()) {
        texts.comments = DetailsFailedText(result.error);
    }
    view_.ShowDetails(texts);
    view_.ShowDetailsLoading(false);
    return true;
}

} // namespace torvik
