/*
 * Keeps a program's settings in three files of the settings folder: the settings file, a session
 * file that holds the window position section, and an older positions file. The older file is
 * merged into the session file at construction and then removed. Every read and atomic write is
 * tried up to eleven times, with a pause between attempts. TTorvikProject opens the settings file
 * on the first form show and applies it to the owner's controls. It saves the file on close query
 * when autoSave is set, and stores and restores the window placement through the session file. The
 * time of the loaded file is kept so that changes made outside can be detected.
 */
#include "ui/TorvikProject.h"

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/FileDates.h"
#include "protocol/IniSections.h"

namespace torvik {
namespace {

// Attempts per read or write: with 200 ms between them, a read that keeps failing gives up after
// ten pauses, about two seconds.
constexpr int kAttempts = 11;
constexpr unsigned kLineRetryMs = 200;
constexpr unsigned kWholeTextRetryMs = 1000;

// The executable's name with every ".exe" (any letter case) replaced.
std::wstring ReplaceExe(const std::wstring& exeName, const std::wstring& with) {
    std::wstring out;
    const std::wstring lower = LowerCaseAscii(exeName);
    // Matches are found in the lowered copy but text is taken from the original, so other letters
    // keep their case: "App.EXE" with ".ini" gives "App.ini". The 4 is the length of ".exe".
    size_t from = 0;
    for (size_t at = lower.find(L".exe"); at != std::wstring::npos;
         at = lower.find(L".exe", from)) {
        out += exeName.substr(from, at - from) + with;
        from = at + 4;
    }
    return out + exeName.substr(from);
}

std::optional<std::string> ReadRetrying(const ProjectServices& services, const std::wstring& path,
                                        unsigned waitMs) {
    // Sleeps waitMs after each failed attempt except the last; returns nothing when all eleven
    // fail.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (auto bytes = services.fs.ReadFile(path)) {
            return bytes;
        }
        if (attempt < kAttempts) {
            services.sleep(waitMs);
        }
    }
    return std::nullopt;
}

} // namespace

ProjectFileNames ProjectFileNamesFor(const std::wstring& settingsFolder,
                                     const std::wstring& exeName) {
    // The settings and session names keep the executable's letter case, but the positions name is
    // lowered as a whole: "Tool.EXE" gives "Tool.ini", "Tool.Session.ini" and
    // "tool.positions.ini".
    return {settingsFolder + ReplaceExe(exeName, L".ini"),
            settingsFolder + ReplaceExe(exeName, L".Session.ini"),
            settingsFolder + ReplaceAll(LowerCaseAscii(exeName), L".exe", L".positions.ini")};
}

std::optional<std::vector<std::wstring>> LoadLinesRetrying(const ProjectServices& services,
                                                           const std::wstring& path) {
    // A missing file counts as empty and is no error. Nothing is returned only when an existing
    // file stays unreadable, so callers can tell the two cases apart.
    if (!services.fs.FileExists(path)) {
        return std::vector<std::wstring>{};
    }
    const auto bytes = ReadRetrying(services, path, kLineRetryMs);
    if (!bytes) {
        return std::nullopt;
    }
    return SplitTextLines(DecodeTextFile(*bytes, services.unmarked));
}

bool SaveLinesRetrying(const ProjectServices& services, const std::wstring& path,
                       const std::vector<std::wstring>& lines) {
    // The text is encoded once, and each attempt writes the same bytes atomically; the result is
    // false after eleven failures.
    const std::string bytes = EncodeTextFile(lines);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (services.fs.WriteFileAtomic(path, bytes)) {
            return true;
        }
        if (attempt < kAttempts) {
            services.sleep(kLineRetryMs);
        }
    }
    return false;
}

TTorvikProject::TTorvikProject(ProjectOwner& owner, ProjectServices services,
                               std::wstring settingsFolder, const std::wstring& exeName,
                               std::vector<std::wstring> propertiesList)
    : owner_(owner), services_(std::move(services)), settingsFolder_(std::move(settingsFolder)),
      propertiesList_(std::move(propertiesList)),
      files_(ProjectFileNamesFor(settingsFolder_, exeName)) {
    // The session name's case is corrected before the merge reads and writes that file.
    FixNameCaseOnDisk(files_.session);
    MergeLegacyPositions();
}

void TTorvikProject::FixNameCaseOnDisk(const std::wstring& path) {
    const auto entry = services_.fs.FindEntry(path);
    const std::wstring wanted = ExtractFileName(path);
    // Only a file whose name differs from the wanted one in letter case alone is renamed. A
    // missing entry, a folder, an exact match or a different name leave everything as it is.
    if (!entry || entry->IsDirectory() || entry->name == wanted ||
        !SameTextAscii(entry->name, wanted)) {
        return;
    }
    // A rename to a name differing only in letter case would be a no-op on
    // a file system that ignores case: go through another name.
    const std::wstring temp = path + L".temp";
    if (services_.fs.MoveOneFile(path, temp)) {
        services_.fs.MoveOneFile(temp, path);
    }
}

// Older versions kept the window's place in a file of its own.
void TTorvikProject::MergeLegacyPositions() {
    if (!services_.fs.FileExists(files_.legacyPositions)) {
        return;
    }
    const auto legacy = ReadRetrying(services_, files_.legacyPositions, kWholeTextRetryMs);
    if (!legacy) {
        throw TorvikError(L"ReadFromFile_s_5x failed: " + files_.legacyPositions);
    }
    auto session = LoadLinesRetrying(services_, files_.session);
    if (!session) {
        throw TorvikError(L"ReadFromFile_s_5x failed: " + files_.session);
    }
    // The older content is put first in the session text: the position header followed by the
    // trimmed content as one value line.
    session->insert(session->begin(),
                    {kFormPositionSection, Trim(DecodeTextFile(*legacy, services_.unmarked))});
    // The legacy file goes only once its content is safe in the session file.
    if (SaveLinesRetrying(services_, files_.session, *session)) {
        services_.fs.RemoveFile(files_.legacyPositions);
    }
}

SettingsContext TTorvikProject::Context() {
    return SettingsContext{owner_.Controls(), services_.showMessage, services_.today()};
}

double TTorvikProject::FileTime(const std::wstring& path) const {
    return FileDateTime(services_.fs, services_.zone, path);
}

void TTorvikProject::HandleFormShow() {
    // Only the first show opens the settings and places the window; every later show does nothing.
    if (formInitialized_) {
        return;
    }
    formInitialized_ = true;
    SetSingleProject();
    FormSize_Load();
}

bool TTorvikProject::HandleFormCloseQuery() {
    // With autoSave the settings are written when saving is forced, in session mode, or when the
    // project changed. The placement is saved in every case, and a multi-project window closes
    // only when ProjectCanClose allows it.
    if (autoSave) {
        if (onProjectBeforeSave) {
            onProjectBeforeSave();
        }
        if (flagSaveAlways || sessionMode_ || IsProjectChanged()) {
            SaveProjectX();
        }
    }
    FormSize_Save();
    return !IsMultiProject() || ProjectCanClose();
}

void TTorvikProject::SetSingleProject() {
    // A second call only shows a message. The first call turns autoSave off, enters single mode
    // and opens the settings file after fixing the case of its name.
    if (singleProjectInitialized_) {
        services_.showMessage(L"setSingleProjectInitialized");
        return;
    }
    singleProjectInitialized_ = true;
    autoSave = false;
    singleMode_ = true;
    FixNameCaseOnDisk(files_.settings);
    OpenProjectFile(files_.settings);
}

void TTorvikProject::OpenProjectFile(std::wstring fileName) {
    if (fileName.empty()) {
        // No document: the controls are emptied and nothing is open.
        ReleaseProjectMutex();
        projectFn_.clear();
        projectName_.clear();
        lastLoadedFileDt_ = 0;
        ApplySettingsFile(fileName);
        return;
    }
    // A name without an extension gets extension_. A name whose second character is not ':' and
    // that does not start with "\\" is taken from the settings folder, so "Work" becomes
    // settingsFolder_ + "Work" + extension_.
    if (ExtractFileExt(fileName).empty()) {
        fileName += extension_;
    }
    if (fileName.size() > 1 && fileName[1] != L':' && !StartsWith(fileName, L"\\\\")) {
        fileName = settingsFolder_ + fileName;
    }
    // The project name is the file name with every occurrence of the extension removed.
    const std::wstring name = ReplaceAll(ExtractFileName(fileName), extension_, L"");
    // In multi-project mode, a name whose mutex cannot be taken stops the open before any state
    // changes, unless forceNomutex is set.
    if (IsMultiProject() && !forceNomutex && !AcquireProjectMutex(name)) {
        services_.showMessage(L"Project " + name + L" is already open");
        return;
    }
    projectFn_ = fileName;
    projectName_ = name;
    lastLoadedFileDt_ = FileTime(fileName);
    ApplySettingsFile(fileName);
    // Defaults follow the file's values only when the file does not exist yet.
    if (!services_.fs.FileExists(fileName) && onSetProjectDefaultValues) {
        onSetProjectDefaultValues();
    }
    if (IsMultiProject() && !forceNocaptionchange && documents_.setCaption) {
        documents_.setCaption(captionHeader.empty() ? L"Project: " + projectName_
                                                    : captionHeader + L", " + projectName_);
    }
    if (!projectName_.empty() && onProjectLoad) {
        onProjectLoad();
    }
}

void TTorvikProject::ApplySettingsFile(const std::wstring& fileName) {
    const auto lines =
        fileName.empty() ? std::vector<std::wstring>{} : LoadLinesRetrying(services_, fileName);
    unreadableOnLoad_ = !lines;
    SettingsContext context = Context();
    ApplySettingsText(lines.value_or(std::vector<std::wstring>{}), propertiesList_, context,
                      IsMultiProject() ? MissingEntries::SetEmpty : MissingEntries::KeepDefault);
}

std::vector<std::wstring> TTorvikProject::ProjectText() {
    SettingsContext context = Context();
    std::vector<std::wstring> lines = BuildSettingsText(propertiesList_, context);
    // In session mode the saved text begins with the position section taken from the session file;
    // an unreadable session file is read as no lines.
    if (sessionMode_) {
        const auto session = LoadLinesRetrying(services_, files_.session);
        const std::wstring place =
            IniSectionValue(kFormPositionSection, session.value_or(std::vector<std::wstring>{}));
        lines.insert(lines.begin(), {kFormPositionSection, place});
    }
    return lines;
}

void TTorvikProject::SaveProjectX() {
    // With no file loaded, a multi-project window asks for a name through SaveProjectAs, and a
    // single project saves nothing.
    if (projectFn_.empty()) {
        if (IsMultiProject()) {
            SaveProjectAs();
        }
        return; // settings not loaded yet: nothing of the user's to keep
    }
    if (!autoSave && onProjectBeforeSave) {
        onProjectBeforeSave();
    }
    bool written = false;
    // After a failed load nothing is written and the failure message is shown. modified is cleared
    // and the file time refreshed only when a write was tried. A written file whose size is not
    // positive also counts as a failure. onProjectSave runs in either case.
    if (!unreadableOnLoad_) {
        written = SaveLinesRetrying(services_, projectFn_, ProjectText());
        modified = false;
        lastLoadedFileDt_ = FileTime(projectFn_);
    }
    if (!written || FileSize(services_.fs, projectFn_) <= 0) {
        services_.showError(L"Saving to " + projectFn_ + L" FAILED");
    }
    if (onProjectSave) {
        onProjectSave();
    }
}

bool TTorvikProject::ReloadProject() {
    // With no file to reload, the kept load time is reset and the result is false.
    if (projectFn_.empty() || !services_.fs.FileExists(projectFn_)) {
        lastLoadedFileDt_ = 0;
        return false;
    }
    lastLoadedFileDt_ = FileTime(projectFn_);
    ApplySettingsFile(projectFn_);
    return true;
}

bool TTorvikProject::ProjectModifiedExternally() const {
    // True only when the loaded file still exists and its time differs from the one kept at the
    // last load or save, as judged by SameDates_daylight_1s.
    return !projectFn_.empty() && services_.fs.FileExists(projectFn_) &&
           !SameDates_daylight_1s(FileTime(projectFn_), lastLoadedFileDt_);
}

void TTorvikProject::FormSize_Save() {
    if (!saveFormSize) {
        return;
    }
    // FormPositionValue gives nothing for a window far off screen, and then the stored placement
    // stays as it was.
    const auto value = FormPositionValue(owner_.Placement(), owner_.PrimaryWorkArea());
    if (!value) {
        return;
    }
    // An unreadable session file is left as it is rather than replaced by
    // this one value.
    auto lines = LoadLinesRetrying(services_, files_.session);
    if (!lines) {
        return;
    }
    // Only the position section is replaced; the rest of the session file is written back as it
    // was read.
    ReplaceIniSectionInternal(kFormPositionSection, *lines, {*value});
    SaveLinesRetrying(services_, files_.session, *lines);
}

void TTorvikProject::FormSize_Load() {
    if (!saveFormSize) {
        return;
    }
    const auto lines = LoadLinesRetrying(services_, files_.session);
    const std::wstring value =
        IniSectionValue(kFormPositionSection, lines.value_or(std::vector<std::wstring>{}));
    // A missing section still goes through PlacementFromValue, which then leaves the window where
    // it was made.
    if (const auto placement = PlacementFromValue(value, owner_.PrimaryWorkArea())) {
        owner_.Place(*placement);
    }
}

} // namespace torvik
