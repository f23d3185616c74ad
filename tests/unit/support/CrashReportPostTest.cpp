/*
 * Tests building and sending the crash report form. CrashReportForm turns a CrashReportPost into
 * seven text fields in a fixed order. Secrets are masked by RedactSecrets first. The up time line
 * and the diagnostic lines are then enciphered with kCrashReportKey and stored as upper-case hex.
 * SendCrashReport posts the form URL-encoded through the transport, makes up to six attempts and
 * reports whether one got through.
 */
#include <gtest/gtest.h>

#include "common/Utf8.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWinHttp.h"
#include "protocol/Cipher.h"
#include "support/CrashReportPost.h"

namespace torvik {
namespace {

using testing::FakeFileSystem;
using testing::FakeWinHttp;

// Copies each wide character to one byte. This is exact only for ASCII, which holds for the hex
// fields: they contain only digits and A to F.
std::string Narrow(const std::wstring& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

CrashReportPost SamplePost() {
    CrashReportPost post;
    post.application = L"updater.exe";
    post.build = L"1.0.0.67";
    post.exception = L"Disk full";
    post.report = {L"Main thread Id: 1", L"Exception thread Id: 2"};
    post.windowsVersion = L"Windows 7 Service Pack 1, version 6.1, build 7601, 64-bit";
    // 3725.4 seconds reads as 1h 2m 5s (3600 + 120 + 5), and the fraction is dropped.
    post.upSeconds = 3725.4;
    post.diagnosticLines = {L"first", L"second"};
    return post;
}

TEST(CrashReportForm, FieldsComeInTheirFixedOrderWithTheirValues) {
    const MultipartFields form = CrashReportForm(SamplePost(), {});
    ASSERT_TRUE(form.BinaryFields().empty());
    std::vector<std::wstring> names;
    for (const auto& f : form.TextFields()) {
        names.push_back(f.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L"Application", L"Build", L"Exception", L"ExceptionReport",
                                         L"WindowsVersion", L"Details", L"AdditionalData"}));
    const auto& v = form.TextFields();
    EXPECT_EQ(v[0].value, L"updater.exe");
    EXPECT_EQ(v[1].value, L"1.0.0.67");
    EXPECT_EQ(v[2].value, L"Disk full");
    // Report lines are joined with CRLF and get no trailing break, unlike the enciphered fields.
    EXPECT_EQ(v[3].value, L"Main thread Id: 1\r\nException thread Id: 2");
    EXPECT_EQ(v[4].value, L"Windows 7 Service Pack 1, version 6.1, build 7601, 64-bit");
    EXPECT_EQ(DecryptX(Narrow(v[5].value), kCrashReportKey),
              "Program up time:::1h 2m 5s (running)\r\n");
    EXPECT_EQ(DecryptX(Narrow(v[6].value), kCrashReportKey), "first\r\nsecond\r\n");
}

TEST(CrashReportForm, DetailsIsUpperCaseHexOfTheEncipheredUtf8) {
    CrashReportPost post = SamplePost();
    post.shutdownSignal = true;
    // 86405 seconds reads as 1d 5s: zero hours and zero minutes are left out.
    post.upSeconds = 86400 + 5;
    const std::wstring details = CrashReportForm(post, {}).TextFields()[5].value;
    // The key is given as a literal here, so this test fixes the value the form enciphers with.
    EXPECT_EQ(details, EncryptX(std::wstring(L"Program up time:::1d 5s (closing);\r\n"), 240913));
    EXPECT_EQ(details.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    // There are two hex digits per byte, and the text is ASCII, so its bytes equal its characters.
    EXPECT_EQ(details.size(), 2 * std::string("Program up time:::1d 5s (closing);\r\n").size());
    // A key that differs by one must not give back the text.
    EXPECT_NE(DecryptX(Narrow(details), 240914), "Program up time:::1d 5s (closing);\r\n");
}

TEST(CrashReportForm, NoSecretTravelsInAnyField) {
    CrashReportPost post = SamplePost();
    post.exception = L"login failed for s3cr\u00e9t!";
    post.report = {L"Exception message: login failed for s3cr\u00e9t!."};
    post.diagnosticLines = {L"hash $argon2id$v=19$abc typed", L"s3cr\u00e9t!"};
    // The empty entry in the secrets list is ignored.
    const std::vector<std::wstring> secrets = {L"s3cr\u00e9t!", L"$argon2id$v=19$abc", L""};
    const MultipartFields form = CrashReportForm(post, secrets);
    // Secrets are masked in the message, in the report and in the diagnostic lines, the last
    // before enciphering.
    EXPECT_EQ(form.TextFields()[2].value, L"login failed for *****");
    EXPECT_EQ(form.TextFields()[3].value, L"Exception message: login failed for *****.");
    EXPECT_EQ(DecryptX(Narrow(form.TextFields()[6].value), kCrashReportKey),
              "hash ***** typed\r\n*****\r\n");
}

// A secret of four or more characters is masked wherever it occurs, even inside words. A one- or
// two-character secret is masked only where it stands alone, for example between spaces or between
// = and &, not inside aaa, über or 4242. A seven- or eight-character secret becomes five stars,
// and a shorter one as many stars as it has characters.
TEST(RedactSecrets, MasksLongSecretsAnywhereAndShortOnesOnlyWhereTheyStandAlone) {
    const struct {
        std::vector<std::wstring> secrets;
        std::wstring text, redacted;
    } cases[] = {
        {{L"hunter2"}, L"xhunter2x and hunter2", L"x*****x and *****"},
        {{L"abcd"}, L"abcd in abcdabcd", L"**** in ********"},
        {{L"a"}, L"Data at a lane: password=a&name=a.", L"Data at * lane: password=*&name=*."},
        {{L"a"}, L"aaa", L"aaa"},
        {{L"\u00fc"}, L"\u00fcber \u00fc", L"\u00fcber *"},
        {{L"42"}, L"build 4242, code 42", L"build 4242, code **"},
        // A longer secret goes first: no piece of it stays behind.
        {{L"abcd", L"abcdefgh"}, L"abcdefgh abcd", L"***** ****"},
        {{L"**"}, L"a ** b", L"a ** b"},
        {{L""}, L"empty", L"empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        const std::wstring redacted = RedactSecrets(c.text, c.secrets);
        EXPECT_EQ(redacted, c.redacted);
        // Because a mask is never longer than its secret, redaction can only shorten a text.
        EXPECT_LE(redacted.size(), c.text.size()) << "a mask never makes a text longer";
    }
}

// A one-letter password leaves the program's own lines as they are: only
// the message, its line in the report and the diagnostic lines can quote
// what the user typed.
TEST(CrashReportForm, AShortSecretIsRedactedOnlyWhereTypedTextCanStand) {
    // e also occurs in the stack and date lines. Only the message, its line in the report and the
    // diagnostic lines are masked.
    CrashReportPost post = SamplePost();
    post.exception = L"Login failed for e: see e-mail";
    post.report = {L"Main thread Id: 1", L"[TThreadScan]",
                   L"[0040123E] updater.exe+0000123E TorvikError::Raise (Error.cpp:12) e",
                   L"Exception message: Login failed for e: see e-mail.", L"Date: 13.12.2026 e"};
    post.diagnosticLines = {L"typed e", L"Kernel ready"};
    const MultipartFields form = CrashReportForm(post, {L"e"});
    EXPECT_EQ(form.TextFields()[2].value, L"Login failed for *: see *-mail");
    EXPECT_EQ(form.TextFields()[3].value,
              L"Main thread Id: 1\r\n[TThreadScan]\r\n"
              L"[0040123E] updater.exe+0000123E TorvikError::Raise (Error.cpp:12) e\r\n"
              L"Exception message: Login failed for *: see *-mail.\r\nDate: 13.12.2026 e");
    EXPECT_EQ(DecryptX(Narrow(form.TextFields()[6].value), kCrashReportKey),
              "typed *\r\nKernel ready\r\n");
}

TEST(CrashReportForm, WindowsVersionLineNamesServicePackOnlyWhenPresent) {
    // The service pack is added after one space only when it is non-empty. The flag picks 64-bit
    // or 32-bit.
    EXPECT_EQ(WindowsVersionLine(L"Windows 7 Ultimate", L"Service Pack 1", 6, 1, 7601, true),
              L"Windows 7 Ultimate Service Pack 1, version 6.1, build 7601, 64-bit");
    EXPECT_EQ(WindowsVersionLine(L"Windows 10 Pro", L"", 10, 0, 19045, false),
              L"Windows 10 Pro, version 10.0, build 19045, 32-bit");
}

// Each test gets a fresh fake transport, code page and file system. The path of the URL becomes
// the request's object name.
class SendCrashReportTest : public ::testing::Test {
protected:
    FakeWinHttp transport;
    Latin1CodePage ansi;
    FakeFileSystem files;
    const std::wstring url = L"http://127.0.0.1:1245/AppException.aspx";
};

TEST_F(SendCrashReportTest, PostsOneUrlEncodedFormWhenTheFirstAttemptGoesThrough) {
    // One 200 answer is queued, so the first attempt succeeds.
    transport.Answer(L"HTTP/1.1 200 OK\r\n\r\n", {"ok"});
    MultipartFields form;
    form.AddText(L"Application", L"updater.exe");
    form.AddText(L"Exception", L"a b");
    const CrashReportDelivery d = SendCrashReport(transport, ansi, files, url, form);
    EXPECT_TRUE(d.delivered);
    EXPECT_EQ(d.attempts, 1);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].settings.verb, L"POST");
    EXPECT_EQ(transport.requests[0].settings.objectName, L"/AppException.aspx");
    // Fields are joined with &, and a space is percent-encoded as %20.
    EXPECT_EQ(transport.requests[0].Body(), "Application=updater.exe&Exception=a%20b");
    EXPECT_NE(transport.requests[0].settings.headers.find(
                  L"Content-Type: application/x-www-form-urlencoded"),
              std::wstring::npos);
}

TEST_F(SendCrashReportTest, GivesUpSilentlyAfterSixFailedAttempts) {
    // Whichever step fails, the send stops after six attempts without throwing and closes every
    // connection it opened.
    for (const char* step : {"connect", "send", "receive"}) {
        FakeWinHttp failing;
        failing.failAt = step;
        MultipartFields form;
        form.AddText(L"Exception", L"x");
        const CrashReportDelivery d = SendCrashReport(failing, ansi, files, url, form);
        EXPECT_FALSE(d.delivered) << step;
        EXPECT_EQ(d.attempts, 6) << step;
        EXPECT_EQ(failing.openConnections, 0) << step;
    }
}

TEST_F(SendCrashReportTest, AnAddressItCannotUseEndsAfterSixAttempts) {
    MultipartFields form;
    form.AddText(L"Exception", L"x");
    // An ftp address never reaches the transport, yet it still counts six attempts.
    const CrashReportDelivery d = SendCrashReport(transport, ansi, files, L"ftp://host/x", form);
    EXPECT_FALSE(d.delivered);
    EXPECT_EQ(d.attempts, 6);
    EXPECT_TRUE(transport.requests.empty());
}

} // namespace
} // namespace torvik
