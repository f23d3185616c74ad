/*
 * Tests the cleanup of a setup file left in the temporary folder: a marker beside the installed
 * executable names the installer, and DeleteTempInstaller deletes both. HeldFileSystem makes
 * removals of one path fail a set number of times or adds attributes to every lookup,
 * SteppingSleeper records each pause instead of waiting, and Cleanup wires these with dialogs, an
 * attribute-reset callback and a Ctrl-key query into one call. The tests then check which files
 * remain, which pauses were taken and which messages the user would see.
 */
#include <gtest/gtest.h>

#include "common/TextFile.h"
#include "fakes/AppFixture.h"
#include "fakes/SteppingSleeper.h"
#include "support/TempInstaller.h"

namespace torvik {
namespace {

using namespace std::chrono_literals;

// A file that another process holds open for a number of delete attempts.
class HeldFileSystem : public testing::FakeFileSystem {
public:
    std::wstring held;
    int heldFor = 0;
    bool RemoveFile(const std::wstring& path) override {
        // heldFor is decremented only for the held path, so removals of other files do not use up
        // the count; with heldFor 3 the first three attempts fail and the fourth reaches the real
        // removal.
        if (path == held && heldFor-- > 0) {
            return false;
        }
        return FakeFileSystem::RemoveFile(path);
    }
    uint32_t extraAttributes = 0;
    // Every lookup reports the extra attributes, even after the reset callback has run, because
    // that callback only records the path.
    std::optional<FindData> FindEntry(const std::wstring& path) const override {
        auto entry = FakeFileSystem::FindEntry(path);
        if (entry) {
            entry->attributes |= extraAttributes;
        }
        return entry;
    }
};

constexpr wchar_t kExe[] = L"C:\\Tools\\Updater\\updater.exe";
constexpr wchar_t kMarker[] = L"C:\\Tools\\Updater\\updater.exe.delete_temp";
constexpr wchar_t kInstaller[] =
    L"C:\\users\\joe\\AppData\\Local\\Temp\\TorvikSoftware\\updater_setup.exe";

struct Cleanup {
    HeldFileSystem fs;
    testing::FakeDialogs dialogs;
    testing::SteppingSleeper sleeper;
    // Paths passed to the reset callback, which reports success without changing the file.
    std::vector<std::wstring> reset;
    // What the Ctrl-key query answers.
    bool ctrl = false;

    void Run() {
        DeleteTempInstaller({fs, dialogs, sleeper,
                             [this](const std::wstring& path) {
                                 reset.push_back(path);
                                 return true;
                             },
                             [this] { return ctrl; }},
                            kMarker);
    }
};

TEST(TempInstaller, MarkerBesideAPortableCopyNamedAfterTheExecutable) {
    testing::AppFixture app;
    app.RunFrom(kExe);
    EXPECT_EQ(TempInstallerMarkerPath(app.Folders(), L"updater.exe"), kMarker);
    ASSERT_TRUE(WriteTempInstallerMarker(app.fs, kMarker, kInstaller));
    EXPECT_EQ(app.fs.Content(kMarker), EncodeTextFile({kInstaller}));
    EXPECT_EQ(app.fs.Content(kMarker)->substr(0, 3), "\xEF\xBB\xBF");
}

TEST(TempInstaller, DeletesTheInstallerAndItsMarker) {
    Cleanup c;
    c.fs.AddFile(kInstaller, "MZ");
    ASSERT_TRUE(WriteTempInstallerMarker(c.fs, kMarker, kInstaller));
    c.Run();
    EXPECT_FALSE(c.fs.FileExists(kInstaller));
    EXPECT_FALSE(c.fs.FileExists(kMarker));
    EXPECT_TRUE(c.dialogs.messages.empty());
    EXPECT_TRUE(c.sleeper.slept.empty());
}

TEST(TempInstaller, WithoutAMarkerNothingIsTouched) {
    Cleanup c;
    c.fs.AddFile(kInstaller, "MZ");
    c.Run();
    EXPECT_TRUE(c.fs.FileExists(kInstaller));
    EXPECT_TRUE(c.dialogs.messages.empty());
}

// An installer still held by its process is tried every 200 ms for up to
// 4 seconds; the marker goes either way.
TEST(TempInstaller, WaitsUpToFourSecondsForAnInstallerInUse) {
    const struct {
        int heldFor;
        size_t pauses;
        bool stays;
    } cases[] = {{3, 3, false}, {19, 19, false}, {1000, 20, true}};
    for (const auto& t : cases) {
        Cleanup c;
        c.fs.AddFile(kInstaller, "MZ");
        ASSERT_TRUE(WriteTempInstallerMarker(c.fs, kMarker, kInstaller));
        c.fs.held = kInstaller;
        c.fs.heldFor = t.heldFor;
        c.Run();
        EXPECT_EQ(c.sleeper.slept, (std::vector<std::chrono::milliseconds>(t.pauses, 200ms)))
            << t.heldFor;
        EXPECT_EQ(c.fs.FileExists(kInstaller), t.stays) << t.heldFor;
        EXPECT_FALSE(c.fs.FileExists(kMarker));
        const std::vector<std::wstring> expected =
            t.stays
                ? std::vector<std::wstring>{std::wstring(L"Could not delete file: ") + kInstaller}
                : std::vector<std::wstring>{};
        EXPECT_EQ(c.dialogs.messages, expected) << t.heldFor;
        EXPECT_EQ(c.dialogs.plainDialogs, expected) << t.heldFor;
    }
}

TEST(TempInstaller, AMarkerThatStaysIsReportedUnlessCtrlIsHeld) {
    for (const bool ctrl : {false, true}) {
        Cleanup c;
        c.ctrl = ctrl;
        // No installer file is added here, so only the marker is checked: its single failed
        // removal leaves it in place.
        ASSERT_TRUE(WriteTempInstallerMarker(c.fs, kMarker, kInstaller));
        c.fs.held = kMarker;
        c.fs.heldFor = 1;
        c.Run();
        EXPECT_TRUE(c.fs.FileExists(kMarker));
        EXPECT_EQ(c.dialogs.messages.size(), ctrl ? 0u : 1u);
        if (!ctrl) {
            EXPECT_EQ(c.dialogs.messages[0], std::wstring(L"Could not delete file: ") + kMarker);
        }
    }
}

TEST(TempInstaller, AReadOnlyOrHiddenMarkerIsMadeNormalWithAMessage) {
    for (const uint32_t attributes : {kAttrReadOnly, kAttrHidden}) {
        Cleanup c;
        ASSERT_TRUE(WriteTempInstallerMarker(c.fs, kMarker, kInstaller));
        c.fs.extraAttributes = attributes;
        c.Run();
        // The marker is handed to the reset callback once and the user is told, and the removal
        // then goes ahead.
        EXPECT_EQ(c.reset, (std::vector<std::wstring>{kMarker}));
        EXPECT_EQ(
            c.dialogs.messages,
            (std::vector<std::wstring>{std::wstring(L"File is read-only or hidden: ") + kMarker}));
        EXPECT_FALSE(c.fs.FileExists(kMarker));
    }
}

} // namespace
} // namespace torvik
