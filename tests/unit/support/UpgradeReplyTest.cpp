/*
 * Tests the parsing of the update service's reply, made of bracketed sections read line by line,
 * and the helpers that turn its fields into sizes, size texts, build numbers, query strings,
 * download file names and the command-line parameter passed to a new build.
 */
#include <gtest/gtest.h>

#include "common/Text.h"
#include "support/UpgradeReply.h"

namespace torvik {
namespace {

// The text is split into lines first, because ReadUpgradeReply works on lines, not on raw text.
UpgradeReply Read(const std::wstring& text) {
    return ReadUpgradeReply(TextToLines(text));
}

TEST(UpgradeReply, ReadsEverySection) {
    const UpgradeReply reply = Read(L"[latest version]\r\n2.1.0 build:346\r\n"
                                    L"[size]\r\n5,242,880\r\n"
                                    L"[url]\r\nhttp://127.0.0.1:1245/builds/updater_setup.exe\r\n"
                                    L"[release notes]\r\nFaster checks.\r\n  Fewer clicks.\r\n"
                                    L"[sha256]\r\n" +
                                    std::wstring(64, L'a') + L"\r\n");
    EXPECT_EQ(reply.latestVersion, L"2.1.0 build:346");
    // Commas are dropped from the size before it is read.
    EXPECT_EQ(reply.size, 5242880);
    EXPECT_EQ(reply.url, L"http://127.0.0.1:1245/builds/updater_setup.exe");
    // Notes keep every line, leading spaces included, joined with CRLF and without the final line
    // break.
    EXPECT_EQ(reply.releaseNotes, L"Faster checks.\r\n  Fewer clicks.");
    EXPECT_EQ(reply.sha256, std::wstring(64, L'a'));
}

TEST(UpgradeReply, OnlyTheUrlsFirstLineCounts) {
    EXPECT_EQ(Read(L"[url]\r\nhttp://a/first.exe\r\nhttp://b/second.exe\r\n").url,
              L"http://a/first.exe");
}

// "latest version" inside the notes makes a reply, but one without a
// latest version: the window reports errorCode 2 for it.
TEST(UpgradeReply, LatestVersionOnlyInTheNotesIsAReplyWithoutAVersion) {
    const std::wstring text = L"[release notes]\r\nthe latest version is coming\r\n";
    EXPECT_TRUE(IsUpgradeReply(text));
    EXPECT_TRUE(Read(text).latestVersion.empty());
    EXPECT_FALSE(IsUpgradeReply(L"error: the service is down"));
    // The header is matched case-sensitively, so a capitalised one does not make a reply.
    EXPECT_FALSE(IsUpgradeReply(L"[Latest Version]\r\n1.0.0 build:1"));
}

TEST(UpgradeReply, SizeSectionsInBytes) {
    const struct {
        const wchar_t* section;
        int32_t bytes;
    } cases[] = {
        {L"5,242,880", 5242880}, {L"1048575", 1048575}, {L"about 12 kB", 12}, {L"", -1},
        {L"none", -1},           {L"99999999999", 0},
    };
    // Non-digit characters are skipped, as "about 12 kB" gives 12; text with no digit gives -1,
    // and a value past the int32 range gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(UpgradeSizeBytes(c.section), c.bytes) << c.section;
    }
}

TEST(UpgradeReply, SizeTexts) {
    const struct {
        int32_t bytes;
        const wchar_t* text;
    } cases[] = {
        {5242880, L"5.00 MB"}, {1048576, L"1.00 MB"}, {1048575, L"1,024 KB"},
        {1536, L"2 KB"},       {-1, L"0 KB"},         {0, L"0 KB"},
    };
    // From 1048576 bytes up the size is shown in MB with two decimals (5242880 / 1048576 = 5.00);
    // below that in whole KB rounded, so 1048575 is 1023.999 and shows as 1,024 while 1536 is 1.5
    // and shows as 2; zero and negative sizes show 0 KB.
    for (const auto& c : cases) {
        EXPECT_EQ(UpgradeSizeText(c.bytes), c.text) << c.bytes;
    }
    // The pair gives the thousands separator first and the decimal separator second, as the two
    // results show.
    EXPECT_EQ(UpgradeSizeText(5242880, {L'.', L','}), L"5,00 MB");
    EXPECT_EQ(UpgradeSizeText(1048575, {L'.', L','}), L"1.024 KB");
}

TEST(UpgradeReply, BuildNumbers) {
    const struct {
        const wchar_t* version;
        int32_t build;
    } cases[] = {
        {L"2.1.0 build:345", 345}, {L"2.1.0 build: 346 ", 346},
        {L"debug build:0", 0},     {L"2.1.0", 0},
        {L"2.1.0 build:abc", 0},   {L"", 0},
        {L"1 build:7 build:9", 7}, {L"build:12x", 0},
    };
    // Only the number after the first "build:" counts, with spaces around it allowed; other text
    // after the digits, a missing "build:" or no digits give 0.
    for (const auto& c : cases) {
        EXPECT_EQ(BuildNumberOf(c.version), c.build) << c.version;
    }
}

TEST(UpgradeReply, BuildQueryAfterQuestionMarkOrAmpersand) {
    // An address that already has a query gets "&build=", otherwise "?build=" starts one; the
    // version is appended as is, spaces included.
    EXPECT_EQ(WithBuildQuery(L"http://h/CheckUpdates.aspx?app=torvik_updater", L"2.1.0 build:345"),
              L"http://h/CheckUpdates.aspx?app=torvik_updater&build=2.1.0 build:345");
    EXPECT_EQ(WithBuildQuery(L"http://h/CheckUpdates.aspx", L"1.0.0 build:1"),
              L"http://h/CheckUpdates.aspx?build=1.0.0 build:1");
}

TEST(UpgradeReply, FileNameFromUrl) {
    const std::wstring sixty(60, L'x');
    EXPECT_EQ(GetFileNameFromUrl(L"http://h/builds/updater_setup.exe"), L"updater_setup.exe");
    // The name after the last slash is cut to 50 characters; a trailing slash or no slash at all
    // gives an empty name.
    EXPECT_EQ(GetFileNameFromUrl(L"http://h/builds/" + sixty), std::wstring(50, L'x'));
    EXPECT_EQ(GetFileNameFromUrl(L"http://h/builds/"), L"");
    EXPECT_EQ(GetFileNameFromUrl(L"updater_setup.exe"), L"");
}

TEST(UpgradeReply, InstallationPathParameterQuotesTheFolder) {
    // The folder's closing backslash is doubled: a single one would escape
    // the closing quote for the new build's command-line reading.
    EXPECT_EQ(InstallationPathParameter(L"C:\\Program Files (x86)\\Torvik Software\\"),
              L"/InstallationPath=\"C:\\Program Files (x86)\\Torvik Software\\\\\"");
}

} // namespace
} // namespace torvik
