/*
 * Tests replacing the setup icon images inside a copy of the executable with the main icon images.
 * PatchIconImage works on bytes: it finds the first occurrence of the setup image and overwrites
 * it with the main image, padded with zero bytes to the same length. When it cannot, it returns an
 * IconPatchFailure carrying a message. ChangeIcon applies this to a file for one icon index. On
 * failure it shows the message and leaves the file unchanged, and it retries while the file cannot
 * be written.
 */
#include <gtest/gtest.h>

#include "fakes/InstallFixture.h"
#include "support/ChangeIcon.h"
#include "support/IconPatch.h"

namespace torvik {
namespace {

using namespace std::string_literals;

using testing::InstallFixture;

// The cases fix the order of the checks: a missing setup image is reported before a missing main
// image, and both come before the size check and the search. Only the first occurrence is
// overwritten, and a main image of equal length needs no padding.
TEST(PatchIconImage, OverwritesTheFirstOccurrencePaddedWithZeros) {
    const struct {
        const char* file;
        const char* setup;
        const char* main;
        std::string patched; // empty: failure
        const wchar_t* message;
    } cases[] = {
        {"MZ[setup]..[setup]", "[setup]", "<main>", "MZ<main>\0..[setup]"s, L""},
        {"MZ[setup]", "[setup]", "<mainX>", "MZ<mainX>", L""},
        {"MZ[setup]", "", "<main>", "", kMsgNoSetupIcon},
        {"MZ[setup]", "[setup]", "", "", kMsgNoMainIcon},
        {"MZ[setup]", "", "", "", kMsgNoSetupIcon},
        {"MZ[setup]", "[setup]", "<main image>", "", kMsgMainIconLarger},
        {"MZ[set", "[setup]", "<main>", "", kMsgIconNotFound},
        {"", "[setup]", "<main>", "", kMsgIconNotFound},
    };
    for (const auto& c : cases) {
        const auto result = PatchIconImage(c.file, c.setup, c.main);
        if (c.patched.empty()) {
            ASSERT_TRUE(std::holds_alternative<IconPatchFailure>(result)) << c.file;
            EXPECT_EQ(std::get<IconPatchFailure>(result).message, c.message) << c.file;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.file;
            EXPECT_EQ(std::get<std::string>(result), c.patched) << c.file;
        }
    }
}

// The copy of the program with the images its resources carry.
struct IconFixture : InstallFixture {
    // The copy is patched in place, and its bytes hold each image once, setup images before main
    // ones.
    static constexpr const wchar_t* kCopy = L"C:\\Tools\\X\\updater.exe";
    IconFixture() {
        // Each key pairs an icon group with an index. Indexes 0 and 1 pick the first and second
        // image of each group.
        iconResources.images = {{{kSetupIconGroup, 0}, "[setup 32]"},
                                {{kSetupIconGroup, 1}, "[setup 16]"},
                                {{kMainIconGroup, 0}, "<main 32>"},
                                {{kMainIconGroup, 1}, "<main16>"}};
        fs.AddFile(kCopy, "MZ [setup 32] [setup 16] <main 32> <main16>");
    }
};

TEST(ChangeIcon, EachIndexTakesTheMainImageInPlaceOfTheSetupImage) {
    IconFixture f;
    EXPECT_TRUE(f.iconChanger.ChangeIcon(IconFixture::kCopy, 0));
    // [setup 32] is ten bytes and <main 32> nine, so one zero byte fills the gap.
    EXPECT_EQ(f.fs.Content(IconFixture::kCopy), "MZ <main 32>\0 [setup 16] <main 32> <main16>"s);
    EXPECT_TRUE(f.iconChanger.ChangeIcon(IconFixture::kCopy, 1));
    // Index 1 replaces the ten-byte [setup 16] with the eight-byte <main16> plus two zeros, and
    // the first patch stays in place.
    EXPECT_EQ(f.fs.Content(IconFixture::kCopy), "MZ <main 32>\0 <main16>\0\0 <main 32> <main16>"s);
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(ChangeIcon, MissingOrUnusableImagesShowTheirMessageAndLeaveTheFile) {
    const struct {
        std::wstring group; // the image taken away, or changed
        std::string image;  // its replacement; empty: removed
        const wchar_t* message;
    } cases[] = {
        {kSetupIconGroup, "", kMsgNoSetupIcon},
        {kMainIconGroup, "", kMsgNoMainIcon},
        {kMainIconGroup, "<main 32 larger>", kMsgMainIconLarger},
        {kSetupIconGroup, "[not in the file]", kMsgIconNotFound},
    };
    for (const auto& c : cases) {
        IconFixture f;
        if (c.image.empty()) {
            f.iconResources.images.erase({c.group, 0});
        } else {
            // A replacement image that is larger, or that does not occur in the file, fails like a
            // missing one, with its own message.
            f.iconResources.images[{c.group, 0}] = c.image;
        }
        EXPECT_FALSE(f.iconChanger.ChangeIcon(IconFixture::kCopy, 0)) << c.message;
        EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{c.message});
        EXPECT_EQ(f.fs.Content(IconFixture::kCopy), "MZ [setup 32] [setup 16] <main 32> <main16>");
    }
}

TEST(ChangeIcon, AFileThatStaysInUseIsTriedElevenTimesASecondApartAndKept) {
    IconFixture f;
    f.fs.SetReadOnly(true);
    EXPECT_FALSE(f.iconChanger.ChangeIcon(IconFixture::kCopy, 0));
    // The file is tried eleven times with ten one-second waits between the tries. It is then kept
    // unchanged and one message is shown.
    EXPECT_EQ(f.waits, std::vector<unsigned>(10, 1000));
    EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{kMsgCouldNotUpdate});
    EXPECT_EQ(f.fs.Content(IconFixture::kCopy), "MZ [setup 32] [setup 16] <main 32> <main16>");
}

TEST(ChangeIcon, InstalledCopyHasTheMainIconAndTheSetupFileKeepsItsLook) {
    IconFixture f;
    f.fs.AddFile(InstallFixture::kSetup, "MZ [setup 32] [setup 16] <main 32> <main16>");
    // Installing to another folder patches both indexes in the installed copy, while the setup
    // file keeps its setup images.
    f.params.MoveTo(L"C:\\Tools\\Y");
    f.actions->InstallExecutable();
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\Y\\updater.exe"),
              "MZ <main 32>\0 <main16>\0\0 <main 32> <main16>"s);
    EXPECT_EQ(f.fs.Content(InstallFixture::kSetup), "MZ [setup 32] [setup 16] <main 32> <main16>");
    EXPECT_TRUE(f.dialogs.messages.empty());
}

} // namespace
} // namespace torvik
