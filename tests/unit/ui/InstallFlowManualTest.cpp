// The "Manual Installation" page: the portable copy in the temporary
// folder, with the application's icon, and its removal.
#include <gtest/gtest.h>

#include "fakes/FakeInstallView.h"
#include "fakes/InstallFixture.h"
#include "ui/InstallFlow.h"

namespace torvik {
namespace {

using namespace std::string_literals;

using testing::FakeInstallView;
using testing::InstallFixture;
using Page = InstallView::Page;
using Button = InstallView::Button;

// The folder in which the flow is expected to put the portable copy.
constexpr const wchar_t* kPortable =
    L"C:\\users\\joe\\AppData\\Local\\Temp\\TorvikSoftware\\TorvikSoftware";
const std::wstring kCopy = std::wstring(kPortable) + L"\\updater.exe";
// Each bracketed piece equals an icon image registered by the fixture: two in the setup group and
// two in the main group.
constexpr const char kSetupBytes[] = "MZ [setup 32] [setup 16] <main 32> <main16>";
// The ""s suffix keeps the embedded NULs. The setup group's images are overwritten by the main
// group's, padded to the same length: "[setup 32]" has 10 characters and "<main 32>" 9 plus one
// NUL; "[setup 16]" has 10 and "<main16>" 8 plus two NULs. The rest is unchanged.
const std::string kCopyBytes = "MZ <main 32>\0 <main16>\0\0 <main 32> <main16>"s;

// Builds the flow on InstallFixture's folders, actions and shell operations, adds the setup file
// and its icon images keyed by group and index, then shows the wizard.
struct ManualFixture : InstallFixture {
    FakeInstallView view;
    InstallFlow flow{{Folders(), *actions, *shellOps, {}}, params, view};
    ManualFixture() {
        fs.AddFile(kSetup, kSetupBytes);
        iconResources.images = {{{kSetupIconGroup, 0}, "[setup 32]"},
                                {{kSetupIconGroup, 1}, "[setup 16]"},
                                {{kMainIconGroup, 0}, "<main 32>"},
                                {{kMainIconGroup, 1}, "<main16>"}};
        flow.OnShow(false);
    }
};

TEST(InstallFlowManual, FirstVisitMakesTheIconedCopyAndShowsItsFolder) {
    ManualFixture f;
    f.flow.bManualClick();
    EXPECT_EQ(f.flow.PortableFolder(), kPortable);
    EXPECT_EQ(f.fs.Content(kCopy), kCopyBytes);
    EXPECT_EQ(f.fs.Content(InstallFixture::kSetup), kSetupBytes) << "the setup file keeps its look";
    EXPECT_EQ(f.view.folderView, kPortable);
    EXPECT_EQ(f.view.page, Page::Manual);
    EXPECT_EQ(f.view.title, L"Portable installation");
    // Please-wait was raised during the work and dropped afterwards.
    EXPECT_TRUE(f.view.pleaseWaitShown);
    EXPECT_FALSE(f.view.pleaseWait);
    EXPECT_TRUE(f.view.Visible(Button::ManualBack));
    for (const Button hidden : {Button::Install, Button::LaunchProgram, Button::TryAgain,
                                Button::Uninstall, Button::ManualLink}) {
        EXPECT_FALSE(f.view.Visible(hidden)) << static_cast<int>(hidden);
    }
    EXPECT_TRUE(f.dialogs.messages.empty());

    f.flow.bManualBackClick();
    EXPECT_EQ(f.view.page, Page::Welcome);
    EXPECT_EQ(f.view.title, L"Installation");
    EXPECT_TRUE(f.view.Visible(Button::Install));
    EXPECT_TRUE(f.view.Visible(Button::ManualLink));
    EXPECT_FALSE(f.view.Visible(Button::ManualBack));

    // The copy is made once per wizard.
    f.fs.RemoveFile(kCopy);
    // The second visit does not redo the work: the deleted copy stays absent while the folder is
    // still shown.
    f.flow.bManualClick();
    EXPECT_FALSE(f.fs.FileExists(kCopy));
    EXPECT_EQ(f.view.folderView, kPortable);

    // Closing removes the whole portable folder.
    f.flow.OnClose();
    EXPECT_FALSE(f.fs.DirectoryExists(kPortable));
}

TEST(InstallFlowManual, LeftoversOfAnEarlierRunAreReplaced) {
    ManualFixture f;
    f.fs.AddFile(std::wstring(kPortable) + L"\\updater.exe", "MZ old");
    // A nested leftover must go too, not just the old copy.
    f.fs.AddFile(std::wstring(kPortable) + L"\\sub\\notes.txt", "x");
    f.flow.bManualClick();
    EXPECT_EQ(f.fs.Content(kCopy), kCopyBytes);
    EXPECT_FALSE(f.fs.DirectoryExists(std::wstring(kPortable) + L"\\sub"));
    EXPECT_GE(f.view.messageRounds, 1);
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(InstallFlowManual, FailuresShowTheirMessageAndTheNextVisitTriesAgain) {
    const std::wstring portable = kPortable;
    const std::wstring locked = portable + L"\\in use.txt";
    // Each case sets up one way for the visit to fail and lists the messages expected, in order;
    // with Ctrl held, the locked case shows only the folder message.
    const struct {
        const char* what;
        bool lockLeftover;
        bool controlDown;
        bool failCopy;
        uint32_t folderAttributes;
        std::vector<std::wstring> messages;
    } cases[] = {
        // clang-format off
        {"leftover in use", true, false, false, 0,
         {L"Could not delete directory: " + portable, L"Could not delete folder: " + portable}},
        {"leftover in use, Ctrl held", true, true, false, 0,
         {L"Could not delete folder: " + portable}},
        {"copy fails", false, false, true, 0, {L"Could not generate temp file: " + kCopy}},
        {"leftover folder hidden", false, false, false, kAttrHidden,
         {L"Folder is read-only or hidden: " + portable, L"Could not delete folder: " + portable}},
        {"leftover folder read-only", false, false, false, kAttrReadOnly,
         {L"Folder is read-only or hidden: " + portable, L"Could not delete folder: " + portable}},
        // clang-format on
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, so no state carries over.
        ManualFixture f;
        if (c.lockLeftover) {
            f.fs.AddFile(locked, "x");
            f.fs.LockFile(locked);
        }
        if (c.failCopy) {
            f.fs.FailCopiesTo(kCopy);
        }
        if (c.folderAttributes != 0) {
            f.fs.AddFile(std::wstring(kPortable) + L"\\updater.exe", "MZ old");
            f.fs.SetFolderAttributes(kPortable, c.folderAttributes);
        }
        f.view.controlDown = c.controlDown;
        f.flow.bManualClick();
        EXPECT_EQ(f.dialogs.messages, c.messages) << c.what;
        // The step that gives up says so in the plain dialog.
        EXPECT_EQ(f.dialogs.plainDialogs, std::vector<std::wstring>{c.messages.back()}) << c.what;
        EXPECT_TRUE(f.view.folderView.empty()) << c.what;
        EXPECT_FALSE(f.view.pleaseWait) << c.what;
        EXPECT_EQ(f.view.page, Page::Manual) << c.what;

        f.dialogs.messages.clear();
        f.dialogs.plainDialogs.clear();
        // Empties the fake file system and puts back only the setup file, so the retry starts with
        // no leftover, lock or failing copy.
        f.fs = {};
        f.fs.AddFile(InstallFixture::kSetup, kSetupBytes);
        // Going back and visiting again must try afresh: a failed visit does not count as the copy
        // made.
        f.flow.bManualBackClick();
        f.flow.bManualClick();
        EXPECT_EQ(f.fs.Content(kCopy), kCopyBytes) << c.what;
        EXPECT_EQ(f.view.folderView, kPortable) << c.what;
    }
}

TEST(InstallFlowManual, MissingIconsLeaveTheCopyWithItsLook) {
    ManualFixture f;
    // With no icon images the copy keeps the setup file's bytes; each of the two lookups reports
    // its own message, yet the folder is still shown.
    f.iconResources.images.clear();
    f.flow.bManualClick();
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<std::wstring>{L"Could not locate icon 1", L"Could not locate icon 1"}));
    EXPECT_EQ(f.fs.Content(kCopy), kSetupBytes);
    EXPECT_EQ(f.view.folderView, kPortable);
}

TEST(InstallFlowManual, ClosingWithoutAVisitLeavesNothingBehind) {
    ManualFixture f;
    // A leftover copy from an earlier run is removed on close, silently, even though the page was
    // never opened.
    f.fs.AddFile(kCopy, "MZ old");
    f.flow.OnClose();
    EXPECT_FALSE(f.fs.DirectoryExists(kPortable));
    EXPECT_TRUE(f.dialogs.messages.empty());
}

} // namespace
} // namespace torvik
