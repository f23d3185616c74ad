/*
 * Tests TTorvikProject against a fake file system, time zone and controls. The fixture builds
 * services whose callbacks record messages, errors and requested waits. It opens a project over a
 * FakeOwner that holds the main window's controls. Each test then checks what lands in the
 * settings and session files, and what a later open puts back into the controls and the window's
 * place. The cases cover first starts, round trips, old ANSI files, failing reads and writes,
 * missing controls, external changes, stored places, a legacy positions file and a session file
 * name in the wrong letter case.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "common/TextFile.h"
#include "fakes/FakeControls.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeTimeZone.h"
#include "platform/AnsiCodePage.h"
#include "ui/MainWindowSettings.h"
#include "ui/TorvikProject.h"

namespace torvik {
namespace {

using testing::AddMainWindowControls;
using testing::FakeControls;
using testing::FakeFileSystem;
using testing::FakeTimeZone;

// FILETIME counts 100 ns ticks, so one second is ten million ticks.
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSomeDay = 134000000000000000ULL; // a day in 2025, as a FILETIME
const std::wstring kFolder = L"C:\\Users\\u\\AppData\\Local\\Torvik Software\\";
// The settings and session names follow the rule ProjectFileNamesFor applies to updater.exe.
const std::wstring kSettings = kFolder + L"updater.ini";
const std::wstring kSession = kFolder + L"updater.Session.ini";

// Stands in for the window: it hands out the fake control registry, reports and records the
// placement, and counts Place calls so a test can tell a restored place from one left untouched.
class FakeOwner : public ProjectOwner {
public:
    FakeControls controls;
    FormPlacement placement{30, 40, 900, 700, false};
    WorkArea area{1280, 760};
    int placeCalls = 0;

    ControlRegistry& Controls() override { return controls; }
    FormPlacement Placement() const override { return placement; }
    void Place(const FormPlacement& p) override {
        ++placeCalls;
        placement = p;
    }
    WorkArea PrimaryWorkArea() const override { return area; }
};

class TorvikProjectTest : public ::testing::Test {
protected:
    // The fake clock is set to kSomeDay, which the write-time cases below shift from; the folder
    // must exist so saves can succeed.
    TorvikProjectTest() {
        fs.SetClock(kSomeDay);
        fs.AddFolder(kFolder);
    }

    // Each callback records into the fixture (messages, errors, and the sum of requested waits in
    // waitedMs), so tests check them without real dialogs or sleeping.
    ProjectServices Services() {
        return {fs,
                zone,
                [this](const std::string& bytes) { return ansi.ToText(bytes); },
                [this](const std::wstring& m) { messages.push_back(m); },
                [this](const std::wstring& m) { errors.push_back(m); },
                [this](unsigned ms) { waitedMs += ms; },
                [] { return 46000.0; }};
    }
    // A project over a window with the main window's controls at their
    // design defaults.
    std::unique_ptr<TTorvikProject> Open(FakeOwner& owner, bool show = true) {
        AddMainWindowControls(owner.controls);
        auto project = std::make_unique<TTorvikProject>(owner, Services(), kFolder, L"updater.exe",
                                                        MainWindowPropertiesList());
        if (show) {
            project->HandleFormShow();
        }
        return project;
    }
    // Decodes a stored file with the same ANSI decoder the project gets, so files without a mark
    // read as they do for the project; a missing file reads as an empty string.
    std::vector<std::wstring> FileLines(const std::wstring& path) {
        return SplitTextLines(
            DecodeTextFile(fs.Content(path).value_or(""),
                           [this](const std::string& b) { return ansi.ToText(b); }));
    }

    FakeFileSystem fs;
    FakeTimeZone zone;
    Latin1CodePage ansi;
    std::vector<std::wstring> messages, errors;
    unsigned waitedMs = 0;
};

// Settings and session names keep the executable's letter case and replace its extension, while
// the legacy positions name is all lower case.
TEST(ProjectFileNamesTest, AreNamedAfterTheExecutable) {
    const auto names = ProjectFileNamesFor(L"C:\\s\\", L"Torvik.Updater.EXE");
    EXPECT_EQ(names.settings, L"C:\\s\\Torvik.Updater.ini");
    EXPECT_EQ(names.session, L"C:\\s\\Torvik.Updater.Session.ini");
    EXPECT_EQ(names.legacyPositions, L"C:\\s\\torvik.updater.positions.ini");
}

TEST_F(TorvikProjectTest, AFirstStartKeepsTheDefaultsAndWritesNothingUntilSaved) {
    FakeOwner owner;
    int defaultsFired = 0;
    AddMainWindowControls(owner.controls);
    TTorvikProject project(owner, Services(), kFolder, L"updater.exe", MainWindowPropertiesList());
    project.onSetProjectDefaultValues = [&] { ++defaultsFired; };
    project.HandleFormShow();

    // With no settings file present, the defaults hook runs exactly once, during HandleFormShow.
    EXPECT_EQ(defaultsFired, 1);
    EXPECT_TRUE(owner.controls.At(L"cbAutoCheck").checked);
    EXPECT_TRUE(owner.controls.At(L"cbFirstRun").checked);
    EXPECT_FALSE(fs.FileExists(kSettings));
    // No stored place: the window keeps the designed place it was made with.
    EXPECT_EQ(owner.placement, (FormPlacement{30, 40, 900, 700, false}));
    EXPECT_EQ(owner.placeCalls, 0);
    EXPECT_EQ(project.ProjectFn(), kSettings);
    // The project name is the executable name without its extension.
    EXPECT_EQ(project.ProjectName(), L"updater");

    // Closing stores only the window's place.
    project.HandleFormCloseQuery();
    EXPECT_FALSE(fs.FileExists(kSettings));
    // The place is stored as left,top,width,height followed by Normal or Max, here
    // 30,40,900,700,Normal.
    EXPECT_EQ(FileLines(kSession),
              (std::vector<std::wstring>{L"[Form Position and Size]", L"30,40,900,700,Normal"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TorvikProjectTest, SavedValuesComeBackInTheNextRun) {
    {
        FakeOwner owner;
        auto project = Open(owner);
        owner.controls.At(L"edUserName").text = L"Ada";
        owner.controls.At(L"cbAutoCheck").checked = false;
        owner.controls.At(L"lvCustomPrograms").items = {
            {false, false, L"Portable Tool", {L"D:\\tools\\tool.exe"}}};
        project->SaveSettingsX();
    }
    const std::string bytes = fs.Content(kSettings).value();
    // Saved settings begin with the UTF-8 byte-order mark.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const auto lines = FileLines(kSettings);
    ASSERT_GE(lines.size(), 2u);
    // The custom program list is written first, one line per item holding its checked state,
    // caption and sub-items.
    EXPECT_EQ(lines[0], L"[lvCustomPrograms.Items]");
    EXPECT_EQ(lines[1], L"><checked>0<caption>Portable Tool<FF>D:\\tools\\tool.exe");

    FakeOwner next;
    auto project = Open(next);
    EXPECT_EQ(next.controls.At(L"edUserName").text, L"Ada");
    EXPECT_FALSE(next.controls.At(L"cbAutoCheck").checked);
    // cbFirstRun was never changed, so it comes back with its default, true.
    EXPECT_TRUE(next.controls.At(L"cbFirstRun").checked);
    ASSERT_EQ(next.controls.At(L"lvCustomPrograms").items.size(), 1u);
    EXPECT_EQ(next.controls.At(L"lvCustomPrograms").items[0].subItems,
              std::vector<std::wstring>{L"D:\\tools\\tool.exe"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(TorvikProjectTest, AnEntryMissingFromTheFileKeepsTheDefault) {
    // Written by an older version in its ANSI code page, without a mark.
    fs.AddFile(kSettings, "[edUserName.Text]\r\n>Jos\xE9\r\n");
    FakeOwner owner;
    auto project = Open(owner);
    // Byte E9 in a file without a mark goes through the Latin-1 code page and becomes é.
    EXPECT_EQ(owner.controls.At(L"edUserName").text, L"Jos\u00E9");
    // Entries absent from the file leave cbAutoCheck and cbFirstRun at their design defaults.
    EXPECT_TRUE(owner.controls.At(L"cbAutoCheck").checked);
    EXPECT_TRUE(owner.controls.At(L"cbFirstRun").checked);
}

TEST_F(TorvikProjectTest, AFileThatCannotBeReadIsNeverOverwritten) {
    fs.AddFile(kSettings, "\xEF\xBB\xBF[edUserName.Text]\r\n>Ada\r\n");
    fs.SetUnreadable(true);
    FakeOwner owner;
    auto project = Open(owner);
    fs.SetUnreadable(false);
    // The failed read loads nothing, so edUserName keeps its empty default.
    EXPECT_EQ(owner.controls.At(L"edUserName").text, L"");
    EXPECT_EQ(waitedMs, 10u * 200u); // eleven attempts

    // After a failed read, a save must not replace the file on disk; it reports the failure
    // instead, and the stored content stays as it was.
    project->SaveSettingsX();
    EXPECT_EQ(FileLines(kSettings), (std::vector<std::wstring>{L"[edUserName.Text]", L">Ada"}));
    EXPECT_EQ(errors, std::vector<std::wstring>{L"Saving to " + kSettings + L" FAILED"});
}

TEST_F(TorvikProjectTest, AWriteThatFailsIsReported) {
    FakeOwner owner;
    auto project = Open(owner);
    // A read-only fake file system makes the write fail; the error sink gets the full path.
    fs.SetReadOnly(true);
    project->SaveSettingsX();
    EXPECT_EQ(errors, std::vector<std::wstring>{L"Saving to " + kSettings + L" FAILED"});
}

TEST_F(TorvikProjectTest, AMissingControlIsNamedOnLoadAndOnSave) {
    fs.AddFile(kSettings, "[cbAutoCheck.Checked]\r\n0\r\n");
    FakeOwner owner;
    owner.controls.Add(L"cbAutoCheck", ControlClass::CheckBox).checked = true;
    // The property list names a control, edGone, that the window does not have.
    TTorvikProject project(owner, Services(), kFolder, L"updater.exe",
                           {L"cbAutoCheck.Checked", L"edGone.Text"});
    project.HandleFormShow();
    project.HandleFormShow(); // later shows change nothing
    EXPECT_FALSE(owner.controls.At(L"cbAutoCheck").checked);
    project.SaveSettingsX();
    // edGone is named once by the load and once by the save; the second HandleFormShow adds no
    // message.
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"Component edGone not found",
                                                   L"Component edGone not found"}));
    project.SetSingleProject();
    EXPECT_EQ(messages.back(), L"setSingleProjectInitialized");
}

TEST_F(TorvikProjectTest, ModifiedExternallyIgnoresAnHoursClockChange) {
    FakeOwner owner;
    auto project = Open(owner);
    project->SaveSettingsX();
    EXPECT_FALSE(project->ProjectModifiedExternally());
    const struct {
        int64_t shiftSeconds;
        bool modified;
    } cases[] = {{1, false},    {-1, false},    {2, true},     {3598, true}, {3599, false},
                 {3600, false}, {-3600, false}, {3601, false}, {3602, true}, {7200, true}};
    for (const auto& c : cases) {
        // A shift of 3600 s adds 36,000,000,000 ticks to the saved write time.
        fs.SetWriteTime(kSettings,
                        kSomeDay + static_cast<uint64_t>(c.shiftSeconds *
                                                         static_cast<int64_t>(kTicksPerSecond)));
        EXPECT_EQ(project->ProjectModifiedExternally(), c.modified) << c.shiftSeconds;
    }
    // Once the file is gone, nothing counts as modified, reload fails and the last loaded time
    // falls back to 0.
    fs.RemoveFile(kSettings);
    EXPECT_FALSE(project->ProjectModifiedExternally());
    EXPECT_FALSE(project->ReloadProject());
    EXPECT_EQ(project->LastLoadedFileDt(), 0);
}

TEST_F(TorvikProjectTest, ReloadAppliesTheFileAgain) {
    FakeOwner owner;
    auto project = Open(owner);
    project->SaveSettingsX();
    owner.controls.At(L"edUserName").text = L"changed";
    fs.AddFile(kSettings, "\xEF\xBB\xBF[edUserName.Text]\r\n>From disk\r\n");
    // The reload applies the file again and overwrites the in-memory change to edUserName.
    EXPECT_TRUE(project->ReloadProject());
    EXPECT_EQ(owner.controls.At(L"edUserName").text, L"From disk");
}

TEST_F(TorvikProjectTest, TheWindowsPlaceIsStoredAndRestored) {
    const WorkArea area{1280, 760};
    // In the maximized case, the stored rectangle is centred in the 1280x760 work area:
    // (1280-1120)/2 = 80 and (760-570)/2 = 95. Reopening maximizes the window to the whole area,
    // 0,0,1280,760.
    const struct {
        FormPlacement closed;
        std::wstring stored; // empty: nothing stored, the previous value stays
        FormPlacement reopened;
    } cases[] = {
        {{30, 40, 900, 700, false}, L"30,40,900,700,Normal", {30, 40, 900, 700, false}},
        // A maximized window keeps a centred rectangle for when it is restored.
        {{-8, -8, 1296, 776, true}, L"80,95,1120,570,Max", {0, 0, 1280, 760, true}},
        // Dragged far off the left edge: the previous place stays.
        {{-150, 40, 900, 700, false}, L"", {5, 6, 700, 500, false}},
    };
    for (const auto& c : cases) {
        // Each case starts from a stored 5,6,700,500 place, so a case that stores nothing can be
        // told apart.
        fs.AddFile(kSession, "[Form Position and Size]\r\n5,6,700,500,Normal\r\n");
        FakeOwner owner;
        auto project = Open(owner);
        owner.placement = c.closed;
        owner.area = area;
        project->HandleFormCloseQuery();
        const auto lines = FileLines(kSession);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.stored.empty() ? L"5,6,700,500,Normal" : c.stored);

        FakeOwner next;
        auto reopened = Open(next);
        EXPECT_EQ(next.placement, c.reopened) << lines[1];
    }
}

TEST_F(TorvikProjectTest, ALegacyPositionsFileIsMergedOnceAndRemoved) {
    const std::wstring legacy = kFolder + L"updater.positions.ini";
    // The legacy file holds a bare place line with leading spaces and no section.
    fs.AddFile(legacy, "  12,34,800,600,Normal\r\n");
    fs.AddFile(kSession, "\xEF\xBB\xBF[Other]\r\nkept\r\n");
    FakeOwner owner;
    auto project = Open(owner);
    EXPECT_FALSE(fs.FileExists(legacy));
    // The legacy place goes into its own section ahead of the sections already in the session
    // file, and those sections are kept.
    EXPECT_EQ(FileLines(kSession),
              (std::vector<std::wstring>{L"[Form Position and Size]", L"12,34,800,600,Normal",
                                         L"[Other]", L"kept"}));
    EXPECT_EQ(owner.placement, (FormPlacement{12, 34, 800, 600, false}));

    // An unreadable legacy file stops the start with its name.
    fs.AddFile(legacy, "1,2,3,4,Normal");
    fs.SetUnreadable(true);
    FakeOwner blocked;
    try {
        // show is false because the constructor itself throws, so the legacy merge happens during
        // construction.
        Open(blocked, false);
        ADD_FAILURE() << "no error";
    } catch (const TorvikError& e) {
        EXPECT_EQ(e.Message(), L"ReadFromFile_s_5x failed: " + legacy);
    }
    // A failed merge leaves the legacy file where it was.
    EXPECT_TRUE(fs.FileExists(legacy));
}

TEST_F(TorvikProjectTest, TheSessionFilesNameIsBroughtToItsLetterCase) {
    // The session file exists only under an upper-case name.
    fs.AddFile(kFolder + L"UPDATER.SESSION.INI",
               "[Form Position and Size]\r\n1,2,640,480,Normal\r\n");
    FakeOwner owner;
    auto project = Open(owner);
    // Opening renames the file to the expected letter case, leaves no temporary file, and still
    // reads the place from it.
    EXPECT_EQ(fs.FindEntry(kSession)->name, L"updater.Session.ini");
    EXPECT_FALSE(fs.FileExists(kSession + L".temp"));
    EXPECT_EQ(owner.placement, (FormPlacement{1, 2, 640, 480, false}));
}

} // namespace
} // namespace torvik
