/*
 * Checks how the last server reply is kept on disk. SaveLastReply writes each line as UTF-8 ending
 * in CRLF, enciphers the text with kLastReplyKey and stores it as upper-case hex. LoadLastReply
 * reads the lines back only when the file's date is recent enough. The tests cover a round trip,
 * the age rule, hex split by whitespace, damaged content that must load as nothing, and a failed
 * save that keeps the previous reply.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "TempDir.h"
#include "common/Error.h"
#include "platform/posix/PosixFileSystem.h"
#include "protocol/Cipher.h"
#include "service/LastReply.h"

namespace torvik {
namespace {

using testing::TempDir;

// Times are counted in days from this value: a file date less than ten days before it loads, and
// an older or zero one does not.
constexpr double kNow = 46000.5;

TEST(LastReply, RoundTripsEncipheredAndHonoursTheTenDayRule) {
    TempDir dir;
    PosixFileSystem fs;
    const std::wstring file = dir.Path("settings/updater_lastreply.ini");
    const std::vector<std::wstring> lines{L"[results]", L"Caf\u00e9|c.exe|1|2|u|c|1|0"};
    SaveLastReply(fs, file, lines);
    const auto bytes = fs.ReadFile(file);
    ASSERT_TRUE(bytes.has_value());
    // The é becomes the two UTF-8 bytes C3 A9. Every line, the last one included, ends in CRLF
    // before enciphering.
    EXPECT_EQ(*bytes, EncryptX(std::string("[results]\r\nCaf\xC3\xA9|c.exe|1|2|u|c|1|0\r\n"),
                               kLastReplyKey));
    EXPECT_EQ(bytes->find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // The third argument is the file's date and the fourth the current time, so a file 9.9 days
    // old is still inside the window.
    EXPECT_EQ(LoadLastReply(fs, file, kNow - 9.9, kNow), lines);
    EXPECT_TRUE(LoadLastReply(fs, file, kNow - 11, kNow).empty()) << "older than ten days";
    // A zero file date counts as unknown and yields no reply.
    EXPECT_TRUE(LoadLastReply(fs, file, 0, kNow).empty()) << "no file date";
    EXPECT_TRUE(LoadLastReply(fs, dir.Path("missing.ini"), kNow, kNow).empty());

    // An empty reply leaves an empty file on disk, and that file loads as no lines.
    SaveLastReply(fs, file, {});
    EXPECT_EQ(fs.ReadFile(file), std::string());
    EXPECT_TRUE(LoadLastReply(fs, file, kNow, kNow).empty());
}

TEST(LastReply, AFileWithLineBreaksAndBlanksStillReads) {
    TempDir dir;
    PosixFileSystem fs;
    const std::string hex = EncryptX(std::string("A\r\nB\r\n"), kLastReplyKey);
    // Leading spaces and a CRLF splitting the hex digits are skipped when reading.
    dir.Write("r.ini", "  " + hex.substr(0, 6) + "\r\n" + hex.substr(6) + "\r\n");
    EXPECT_EQ(LoadLastReply(fs, dir.Path("r.ini"), kNow, kNow),
              (std::vector<std::wstring>{L"A", L"B"}));
}

TEST(LastReply, ADamagedFileLoadsAsNoReply) {
    TempDir dir;
    PosixFileSystem fs;
    const std::string reply = "[results]\r\nEditor|editor.exe|2.0|x|||1|0\r\n";
    const std::string hex = EncryptX(reply, kLastReplyKey);
    std::string lowered = hex;
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Each case pairs file content with whether it must load. Any defect must give an empty
    // result, never part of the reply.
    const struct {
        const char* what;
        std::string content;
        bool loads;
    } cases[] = {
        {"whole", hex, true},
        {"lower-case digits", lowered, true},
        {"cut short by one digit", hex.substr(0, hex.size() - 1), false},
        {"cut short inside a line", hex.substr(0, hex.size() - 8), false},
        {"a byte that deciphers to bad UTF-8",
         EncryptX(std::string("[results]\r\n\xC3(\r\n"), kLastReplyKey), false},
        {"not hex", "<html>garbage</html>", false},
        {"a digit replaced", hex.substr(0, 10) + "G" + hex.substr(11), false},
        {"garbage digits", std::string(400, '7'), false},
    };
    for (const auto& c : cases) {
        dir.Write("r.ini", c.content);
        const auto lines = LoadLastReply(fs, dir.Path("r.ini"), kNow, kNow);
        EXPECT_EQ(!lines.empty(), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(lines,
                      (std::vector<std::wstring>{L"[results]", L"Editor|editor.exe|2.0|x|||1|0"}));
        }
    }
}

TEST(LastReply, AFailedWriteRaisesAndKeepsTheOldReply) {
    TempDir dir;
    PosixFileSystem fs;
    const std::wstring file = dir.Path("updater_lastreply.ini");
    SaveLastReply(fs, file, {L"old"});
    // A directory at the file's .tmp path makes the save throw, which shows that the save goes
    // through that sibling file. The earlier reply must stay readable.
    dir.MakeDir("updater_lastreply.ini.tmp");
    EXPECT_THROW(SaveLastReply(fs, file, {L"new"}), TorvikError);
    EXPECT_EQ(LoadLastReply(fs, file, kNow, kNow), std::vector<std::wstring>{L"old"});
}

} // namespace
} // namespace torvik
