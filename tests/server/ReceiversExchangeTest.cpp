// The program's crash report and feedback against the real service on
// loopback: the forms the program builds, sent the way it sends them, and
// what the service keeps and answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>

#include "FakeStorage.h"
#include "HttplibTransport.h"
#include "HttplibWinHttp.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "common/Utf8.h"
#include "platform/posix/PosixFileSystem.h"
#include "server/ReceivedListing.h"
#include "server/Receivers.h"
#include "server/SqlStorage.h"
#include "support/CrashReportPost.h"
#include "support/DiagnosticLines.h"
#include "support/ExceptionReport.h"
#include "support/FeedbackPost.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;

// Takes every well-formed item and keeps all.
const Intake kAnyone{[] { return std::optional<std::string>(); }, 1000};

// This copies out every stored report in the order ForEachCrashReport visits them. Tests that send
// several reports read back() as the one most recently taken.
std::vector<CrashReport> Stored(const Storage& storage) {
    std::vector<CrashReport> reports;
    storage.ForEachCrashReport([&](const CrashReport& r) { reports.push_back(r); });
    return reports;
}

std::wstring Repeated(const std::wstring& text, size_t times) {
    std::wstring all;
    for (size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// The exception and report lines hold "=", "&", "+", "%" and "?" unescaped, plus a non-ASCII
// letter. They check that the URL-encoded body survives both the program's encoder and the
// receiver's reader.
CrashReportPost TrickyPost() {
    CrashReportPost post;
    post.application = L"updater.exe";
    post.build = L"1.0.0.67";
    // What the program leaves unescaped in a URL-encoded value, and what a
    // form reader would take for a blank or a field of its own.
    post.exception = L"a=b&Build=9 +x% 100%? \u00fcber";
    post.report = {L"Main thread Id: 1", L"[TThreadScan]", L"x&ExceptionReport=y+z",
                   L"Exception message: a=b&Build=9 +x% 100%? \u00fcber."};
    post.windowsVersion = L"Windows 10 Pro, version 10.0, build 19045, 64-bit";
    // 3725 seconds is 1 h 2 min 5 s, which the Details check turns into "1h 2m 5s".
    post.upSeconds = 3725;
    post.diagnosticLines = {L"one & two", L"three"};
    return post;
}

// storage is declared before running, so the service is built on it and stops before it goes away.
// winHttp counts the requests the program's sender makes.
class ReceiversExchange : public ::testing::Test {
protected:
    std::unique_ptr<SqlStorage> storage = TestStorage();
    std::unique_ptr<RunningService> running = std::make_unique<RunningService>(*storage);
    HttplibWinHttp winHttp;
    Latin1CodePage ansi;
    PosixFileSystem files;

    std::wstring Url(const std::wstring& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(running->Port()) + L"/" + path;
    }
    // This posts a raw body in one request with no retry. Tests use it to send bodies the program
    // would never build and to read the HTTP status and text.
    httplib::Result PostBody(const std::string& body) {
        httplib::Client client("127.0.0.1", running->Port());
        return client.Post("/AppException.aspx", body, "application/x-www-form-urlencoded");
    }
    // Builds the same URL-encoded body the program sends, with the form encoded through the
    // Latin-1 code page. The empty list means no secrets are masked.
    std::string CrashBody(const CrashReportPost& post) const {
        return BuildUrlEncodedBody(CrashReportForm(post, {}), ansi);
    }
};

TEST_F(ReceiversExchange, ACrashReportArrivesOnceWithEveryFieldByteForByte) {
    const CrashReportDelivery delivery = SendCrashReport(
        winHttp, ansi, files, Url(L"AppException.aspx"), CrashReportForm(TrickyPost(), {}));
    // One attempt, so the first reply was taken as delivery and nothing was re-sent.
    EXPECT_TRUE(delivery.delivered);
    EXPECT_EQ(delivery.attempts, 1);

    const std::vector<CrashReport> reports = Stored(*storage);
    ASSERT_EQ(reports.size(), 1u);
    const CrashReport& r = reports[0];
    EXPECT_EQ(r.application, "updater.exe");
    EXPECT_EQ(r.build, "1.0.0.67");
    // The non-ASCII letter was sent through the Latin-1 form and is stored as UTF-8 bytes, which
    // is also why the expected report below spells it as C3 BC.
    EXPECT_EQ(r.exception, StringToUtf8(TrickyPost().exception));
    // Report lines come back joined with CRLF and with no CRLF after the last line.
    EXPECT_EQ(r.report, "Main thread Id: 1\r\n[TThreadScan]\r\nx&ExceptionReport=y+z\r\n"
                        "Exception message: a=b&Build=9 +x% 100%? \xc3\xbc"
                        "ber.");
    EXPECT_EQ(r.windowsVersion, "Windows 10 Pro, version 10.0, build 19045, 64-bit");
    EXPECT_EQ(r.details, "Program up time:::1h 2m 5s (running)\r\n");
    // Each diagnostic line is stored with a trailing CRLF, the last one included.
    EXPECT_EQ(r.additionalData, "one & two\r\nthree\r\n");
    // 19 characters is the width of a timestamp giving date and time to the second, as the listing
    // test prints it.
    EXPECT_EQ(r.receivedAt.size(), 19u);
}

// PostgreSQL cannot keep a NUL in a text: such a report used to be refused
// there as a storage failure, which the program tries again and again.
TEST_F(ReceiversExchange, ANulCharacterIsKeptAsAReplacementCharacterOnEveryStorage) {
    CrashReportPost post = TrickyPost();
    // The explicit lengths keep the embedded NUL characters; a plain wide literal would end at the
    // first one.
    post.report = {std::wstring(L"frame\0one", 9)};
    post.diagnosticLines = {std::wstring(L"\0\0x", 3)};
    const CrashReportDelivery delivery =
        SendCrashReport(winHttp, ansi, files, Url(L"AppException.aspx"), CrashReportForm(post, {}));
    EXPECT_TRUE(delivery.delivered);
    EXPECT_EQ(delivery.attempts, 1);
    const std::vector<CrashReport> reports = Stored(*storage);
    ASSERT_EQ(reports.size(), 1u);
    // Each NUL is stored as EF BF BD, the UTF-8 form of U+FFFD, so the text can be kept on
    // PostgreSQL too.
    EXPECT_EQ(reports[0].report, "frame\xef\xbf\xbdone");
    EXPECT_EQ(reports[0].additionalData, "\xef\xbf\xbd\xef\xbf\xbdx\r\n");
}

TEST_F(ReceiversExchange, AReportAsLargeAsTheProgramMakesIsTaken) {
    CrashReportPost large = TrickyPost();
    // 1100 lines of 100 characters, each with an "&" to escape, give 112198 bytes once joined with
    // CRLF. That is under the 524288-byte bound that the later test hits.
    large.report = std::vector<std::wstring>(1100, std::wstring(99, L'f') + L"&");
    const CrashReportDelivery delivery = SendCrashReport(
        winHttp, ansi, files, Url(L"AppException.aspx"), CrashReportForm(large, {}));
    EXPECT_TRUE(delivery.delivered);
    const std::vector<CrashReport> reports = Stored(*storage);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report, StringToUtf8(JoinLines(large.report)));
}

// A one-letter password neither garbles a report nor pushes it past the
// receiver's limits: the message and the diagnostic lines at the program's
// own bounds, full of the letter, inside words or standing alone.
TEST_F(ReceiversExchange, AReportAtItsBoundsFullOfAOneLetterSecretIsTaken) {
    // Case one fills words with the letters. The message is cut from 3000 characters to 1997 plus
    // "..." and lines are cut to kMaxDiagnosticLineChars. Case two has the letters standing alone,
    // and each is masked to "*".
    const struct {
        std::wstring message, line, storedMessage, storedLine;
    } cases[] = {
        {std::wstring(3000, L'a'), std::wstring(3000, L'\u00e9'), std::wstring(1997, L'a') + L"...",
         std::wstring(kMaxDiagnosticLineChars, L'\u00e9')},
        {Repeated(L"a ", 1500), Repeated(L"\u00e9 ", 1500), Repeated(L"* ", 998) + L"*...",
         Repeated(L"* ", 500)},
    };
    for (const auto& c : cases) {
        CrashReportPost post = TrickyPost();
        post.exception = BoundedCrashMessage(c.message);
        post.report = {L"Main thread Id: 1", kExceptionMessageLine + post.exception};
        DiagnosticLines lines;
        // The full kDiagnosticLinesSent lines are added so the body is as large as the program
        // allows.
        for (size_t i = 0; i < kDiagnosticLinesSent; ++i) {
            lines.Add(c.line);
        }
        post.diagnosticLines = lines.Take();
        const CrashReportDelivery delivery =
            SendCrashReport(winHttp, ansi, files, Url(L"AppException.aspx"),
                            CrashReportForm(post, {L"a", L"\u00e9"}));
        EXPECT_TRUE(delivery.delivered);
        const std::vector<CrashReport> reports = Stored(*storage);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().exception, StringToUtf8(c.storedMessage));
        EXPECT_EQ(reports.back().report,
                  StringToUtf8(L"Main thread Id: 1\r\n" + std::wstring(kExceptionMessageLine) +
                               c.storedMessage));
        EXPECT_EQ(reports.back().additionalData,
                  StringToUtf8(Repeated(c.storedLine + L"\r\n", kDiagnosticLinesSent)));
    }
    // One report is stored per case, so no case was refused or stored twice.
    EXPECT_EQ(Stored(*storage).size(), std::size(cases));
}

TEST_F(ReceiversExchange, ABodyPastTheServiceLimitIsNotRead) {
    // 5u << 20 adds 5242880 bytes after a valid form. Either the connection ends with no result or
    // the status is not 200, and either way nothing may be stored.
    const std::string body = CrashBody(TrickyPost()) + std::string(5u << 20, 'x');
    const auto result = PostBody(body);
    if (result) {
        EXPECT_NE(result->status, 200);
    }
    EXPECT_TRUE(Stored(*storage).empty());
}

TEST_F(ReceiversExchange, ASilentServiceCostsSixAttemptsAndNothingElse) {
    // The URL is built first because Url reads running->Port(), and running is null after the
    // reset.
    const std::wstring url = Url(L"AppException.aspx");
    running.reset();
    const CrashReportDelivery delivery =
        SendCrashReport(winHttp, ansi, files, url, CrashReportForm(TrickyPost(), {}));
    EXPECT_FALSE(delivery.delivered);
    // With no service listening, the sender gives up after six attempts. The six requests counted
    // by winHttp confirm that each attempt made exactly one request.
    EXPECT_EQ(delivery.attempts, 6);
    EXPECT_EQ(winHttp.requests, 6);
    EXPECT_TRUE(Stored(*storage).empty());
}

TEST_F(ReceiversExchange, MalformedOrOversizedReportsAreRefusedAndNothingIsStored) {
    CrashReportPost longMessage = TrickyPost();
    longMessage.exception = std::wstring(9000, L'x');
    const std::string good = CrashBody(TrickyPost());
    // The offset of the Details field, used to splice in a bad Details value up to the
    // AdditionalData field that follows it.
    const size_t details = good.find("&Details=");
    // Each case edits a valid body. One drops a field, one puts Build before Application, two give
    // a Details value that is not valid hexadecimal, and one carries a 9000-character message.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"a field missing",
         good.substr(0, good.find("&Build=")) + good.substr(good.find("&Exception="))},
        {"fields out of order",
         "Build=1&Application=updater.exe" + good.substr(good.find("&Exception="))},
        {"Details not hexadecimal",
         good.substr(0, details) + "&Details=XYZ1" + good.substr(good.find("&AdditionalData="))},
        {"Details of odd length",
         good.substr(0, details) + "&Details=ABC" + good.substr(good.find("&AdditionalData="))},
        {"an oversized message", CrashBody(longMessage)},
    };
    for (const auto& c : cases) {
        const auto result = PostBody(c.body);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, 400) << c.what;
        EXPECT_EQ(result->body.rfind("error: ", 0), 0u) << c.what;
    }
    // After all the refusals, the unchanged good body is still accepted, so a refused body leaves
    // no state behind.
    EXPECT_TRUE(Stored(*storage).empty());
    const auto result = PostBody(good);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "ok");
}

TEST_F(ReceiversExchange, AReportPastItsBoundIsRefusedWhole) {
    CrashReportPost huge = TrickyPost();
    // 600 lines of 1000 characters pass 524288 bytes. The whole report is refused with a reply
    // naming the field and the bound; it is not cut down.
    huge.report = std::vector<std::wstring>(600, std::wstring(1000, L'r'));
    const auto result = PostBody(CrashBody(huge));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(result->body, "error: the field ExceptionReport is longer than 524288 bytes\r\n");
    EXPECT_TRUE(Stored(*storage).empty());
}

TEST(CrashReceiver, AStorageFailureIsNoSuccess) {
    testing::FakeStorage storage;
    // Every write to the fake storage fails. The reply must be 503 with an error line, not a
    // success, even though the form itself is valid.
    storage.failWrites = true;
    Latin1CodePage ansi;
    const ReceiverReply reply =
        ReceiveCrashReport(storage, BuildUrlEncodedBody(CrashReportForm(TrickyPost(), {}), ansi),
                           std::chrono::system_clock::now(), kAnyone);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.text.rfind("error: ", 0), 0u);
}

class FeedbackExchange : public ReceiversExchange {
protected:
    // Posts through the program's own transport and joins the reply lines, so ReadFeedbackReply
    // sees what the program would see.
    std::wstring Send(const FeedbackPost& post) {
        HttplibTransport transport(running->Port());
        return JoinLines(transport.Post(Url(L"upgrades/feedback.aspx"), FeedbackForm(post)).lines);
    }
    std::vector<Feedback> StoredFeedback() const {
        std::vector<Feedback> all;
        storage->ForEachFeedback([&](const Feedback& f) { all.push_back(f); });
        return all;
    }
    FeedbackPost Sample() const {
        // The comments hold an "&" and a CRLF, and they are stored unchanged.
        return {L"Ann",      L"ann.win",    L"ann@example.org", L"It works & well\r\nThanks",
                L"1.0.0.67", L"updater.exe"};
    }
};

TEST_F(FeedbackExchange, FeedbackIsStoredAndAnsweredAsTheProgramReadsIt) {
    const std::wstring reply = Send(Sample());
    EXPECT_EQ(ReadFeedbackReply(reply), FeedbackAnswer::Accepted) << reply;
    const std::vector<Feedback> all = StoredFeedback();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "Ann");
    EXPECT_EQ(all[0].username, "ann.win");
    EXPECT_EQ(all[0].email, "ann@example.org");
    EXPECT_EQ(all[0].comments, "It works & well\r\nThanks");
    EXPECT_EQ(all[0].version, "1.0.0.67");
    EXPECT_EQ(all[0].programId, "updater.exe");
}

TEST_F(FeedbackExchange, ANulCharacterIsKeptAsAReplacementCharacter) {
    FeedbackPost post = Sample();
    post.comments = std::wstring(L"a\0b", 3);
    const std::wstring reply = Send(post);
    EXPECT_EQ(ReadFeedbackReply(reply), FeedbackAnswer::Accepted) << reply;
    const std::vector<Feedback> all = StoredFeedback();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].comments, "a\xef\xbf\xbd"
                               "b");
}

TEST_F(FeedbackExchange, FeedbackItCannotTakeIsRefusedAsTheProgramReadsIt) {
    FeedbackPost blank = Sample();
    blank.comments = L" \r\n ";
    FeedbackPost longName = Sample();
    // 201 characters is one past the 200 that feedback names may hold, going by this refusal.
    longName.name = std::wstring(201, L'n');
    for (const FeedbackPost& post : {blank, longName}) {
        const std::wstring reply = Send(post);
        EXPECT_EQ(ReadFeedbackReply(reply), FeedbackAnswer::Refused) << reply;
    }
    // This form carries only the name field. The reply still names username as the missing field.
    MultipartFields noComments;
    noComments.AddText(L"name", L"Ann");
    HttplibTransport transport(running->Port());
    const std::wstring reply =
        JoinLines(transport.Post(Url(L"upgrades/feedback.aspx"), noComments).lines);
    EXPECT_EQ(reply, L"error: missing field username");
    EXPECT_TRUE(StoredFeedback().empty());
}

TEST(FeedbackReceiver, AStorageFailureIsAnError) {
    testing::FakeStorage storage;
    storage.failWrites = true;
    // Only the failing storage makes this fail; the fields themselves include a username and
    // non-blank comments.
    const FormFields fields = {{"name", ""},          {"username", "u"}, {"email", ""},
                               {"comments", "hello"}, {"version", "1"},  {"program_id", "x"}};
    EXPECT_EQ(ReceiveFeedback(storage, fields, std::chrono::system_clock::now(), kAnyone)
                  .rfind("error: ", 0),
              0u);
}

// The service with small shares per address and small totals, behind a
// trusted proxy at 127.0.0.1 (a request without X-Forwarded-For counts for
// 127.0.0.1 itself), on a clock the test moves.
class ReceiverLimitsExchange : public FeedbackExchange {
protected:
    // This replaces the service the base fixture's member initializer already started. The
    // assignment destroys that one, and the new one gets the limits and the test clock.
    void SetUp() override {
        ServiceOptions options;
        // Per address, three crash reports and two feedback messages within an hour, as the 3599-
        // and 3600-second steps below show. In all, four reports and three messages are kept.
        options.receivers.crashReportsPerAddress = 3;
        options.receivers.feedbackPerAddress = 2;
        options.receivers.crashReportsKept = 4;
        options.receivers.feedbackKept = 3;
        options.trustedProxies = {"127.0.0.1"};
        options.clock = [this] { return std::chrono::steady_clock::time_point(now.load() * 1s); };
        running = std::make_unique<RunningService>(*storage, options);
    }
    CrashReportDelivery SendReport(const std::wstring& exception) {
        CrashReportPost post = TrickyPost();
        post.exception = exception;
        return SendCrashReport(winHttp, ansi, files, Url(L"AppException.aspx"),
                               CrashReportForm(post, {}));
    }
    // Sends a raw request that claims another client address through the forwarded header.
    httplib::Result PostFrom(const std::string& client, const std::string& path,
                             const std::string& body, const std::string& type) {
        httplib::Client http("127.0.0.1", running->Port());
        return http.Post(path, {{"X-Forwarded-For", client}}, body, type);
    }
    std::vector<std::string> StoredExceptions() const {
        std::vector<std::string> all;
        for (const CrashReport& r : Stored(*storage)) {
            all.push_back(r.exception);
        }
        return all;
    }

    std::atomic<int64_t> now{1000};
};

TEST_F(ReceiverLimitsExchange, CrashReportsPastAnAddresssShareAreRefusedUntilItsHourEnds) {
    for (const wchar_t* exception : {L"one", L"two", L"three"}) {
        const CrashReportDelivery delivery = SendReport(exception);
        EXPECT_TRUE(delivery.delivered);
    }
    // The program takes any reply as delivered: a refusal costs no more tries.
    const CrashReportDelivery refused = SendReport(L"four");
    EXPECT_TRUE(refused.delivered);
    EXPECT_EQ(refused.attempts, 1);
    // Four requests for four reports: the refused one was sent once, because the sender takes any
    // reply as delivery.
    EXPECT_EQ(winHttp.requests, 4);
    const auto raw = PostBody(CrashBody(TrickyPost()));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->status, 429);
    EXPECT_EQ(
        raw->body,
        "error: too many crash reports from your address; please try again in 60 minutes\r\n");
    EXPECT_EQ(StoredExceptions(), (std::vector<std::string>{"one", "two", "three"}));

    // A malformed report is refused before it is counted.
    const auto other = PostFrom("203.0.113.7", "/AppException.aspx", "Application=x",
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 400);
    for (int i = 0; i < 3; ++i) {
        const auto taken = PostFrom("203.0.113.7", "/AppException.aspx", CrashBody(TrickyPost()),
                                    "application/x-www-form-urlencoded");
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->status, 200) << "another address has its own share";
    }
    // The first three reports came at 1000. The window is still closed at 4599 and open at 4600.
    now += 3599;
    EXPECT_EQ(PostBody(CrashBody(TrickyPost()))->status, 429);
    now += 1;
    EXPECT_TRUE(SendReport(L"five").delivered);
    // Four are kept in all: each new one dropped the oldest.
    const std::vector<std::string> kept = StoredExceptions();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.back(), "five");
}

TEST_F(ReceiverLimitsExchange, FeedbackPastAnAddresssShareIsShownAsRefused) {
    FeedbackPost blank = Sample();
    blank.comments = L" ";
    // Blank comments are refused and do not use any of the two-message share.
    EXPECT_EQ(ReadFeedbackReply(Send(blank)), FeedbackAnswer::Refused);
    for (int i = 0; i < 2; ++i) {
        const std::wstring reply = Send(Sample());
        EXPECT_EQ(ReadFeedbackReply(reply), FeedbackAnswer::Accepted)
            << "a refused message takes nothing of the share: " << reply;
    }
    const std::wstring reply = Send(Sample());
    EXPECT_EQ(ReadFeedbackReply(reply), FeedbackAnswer::Refused);
    EXPECT_EQ(reply, L"error: too many feedback messages from your address; please try again in 60 "
                     L"minutes");
    EXPECT_EQ(StoredFeedback().size(), 2u);

    Latin1CodePage latin1;
    MultipartFields form = FeedbackForm(Sample());
    // The same form, encoded as the program encodes it, from an IPv6 address. It is accepted, so
    // that address's share is separate.
    const auto other =
        PostFrom("2001:db8::5", "/upgrades/feedback.aspx", BuildMultipartBody(form, latin1),
                 StringToUtf8(kMultipartContentType));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "feedback_ok");
    now += 3600;
    EXPECT_EQ(ReadFeedbackReply(Send(Sample())), FeedbackAnswer::Accepted);
    // Four messages were taken and three kept. Message 1 was dropped, so the first one listed now
    // has id 2.
    EXPECT_EQ(StoredFeedback().size(), 3u) << "three kept in all, the oldest dropped";
    EXPECT_EQ(StoredFeedback().front().id, 2);
}

// A feedback entry that differs only in its comments, used to fill storage for the listing tests.
Feedback AnnsFeedback(const std::string& comments) {
    return {.receivedAt = "2026-12-13 12:00:01",
            .name = "Ann",
            .username = "ann",
            .email = "",
            .comments = comments,
            .version = "1.0",
            .programId = "updater.exe"};
}

TEST(ReceivedListing, ShowsEveryFieldAndNoControlCharacter) {
    const auto storage = TestStorage();
    // The last argument is how many reports to keep. The ESC byte in the exception must be printed
    // as "?" in the listing.
    storage->SaveCrashReport({.receivedAt = "2026-12-13 12:00:00",
                              .application = "updater.exe",
                              .build = "1.0.0.67",
                              .exception = "Disk full\x1b[2J",
                              .report = "Main thread Id: 1\r\n[main thread]\r\nframe",
                              .windowsVersion = "Windows 7",
                              .details = "Program up time:::5s (running)\r\n",
                              .additionalData = ""},
                             10);
    std::ostringstream reports;
    WriteCrashReports(*storage, reports);
    // Each entry gets a head line, a line for each field, and the report indented by four spaces,
    // then ends with a blank line.
    EXPECT_EQ(reports.str(), "#1 2026-12-13 12:00:00 UTC, updater.exe 1.0.0.67\n"
                             "Exception: Disk full?[2J\n"
                             "WindowsVersion: Windows 7\n"
                             "Details: Program up time:::5s (running)\n"
                             "AdditionalData: \n"
                             "ExceptionReport:\n"
                             "    Main thread Id: 1\n"
                             "    [main thread]\n"
                             "    frame\n\n");
    for (const char* comments : {"a\nb", "c"}) {
        storage->SaveFeedback(AnnsFeedback(comments), 10);
    }
    std::ostringstream feedback;
    WriteFeedback(*storage, feedback);
    // Comments spanning several lines go below their label, indented. Single-line comments stay on
    // the label's line.
    EXPECT_EQ(feedback.str(), "#1 2026-12-13 12:00:01 UTC, updater.exe 1.0\n"
                              "Name: Ann\nUsername: ann\nEmail: \n"
                              "Comments:\n    a\n    b\n\n"
                              "#2 2026-12-13 12:00:01 UTC, updater.exe 1.0\n"
                              "Name: Ann\nUsername: ann\nEmail: \n"
                              "Comments: c\n\n");
}

// Takes what a listing writes without keeping it: how much arrived, in how
// many head lines, and the largest piece written at once.
class CountingSink : public std::streambuf {
public:
    // largestWrite keeps the biggest single piece, which shows whether the listing ever wrote two
    // entries in one call.
    size_t bytes = 0, heads = 0, largestWrite = 0;

protected:
    // A piece counts as a head when it begins with "#". This relies on the listing writing each
    // head line's start as the beginning of its own write.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const auto size = static_cast<size_t>(count);
        largestWrite = std::max(largestWrite, size);
        heads += std::string_view(text, size).starts_with("#");
        bytes += size;
        return count;
    }
    // Single characters go through xsputn so the counts cover them too. Returning not_eof tells
    // the stream the write succeeded.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char one = traits_type::to_char_type(c);
            xsputn(&one, 1);
        }
        return traits_type::not_eof(c);
    }
};

// The listing of many large messages goes out one entry at a time: were it
// built whole first, it would hold all of them in memory at once.
TEST(ReceivedListing, ManyLargeEntriesAreWrittenOneAtATime) {
    const auto storage = TestStorage();
    constexpr size_t kEntries = 400;
    const std::string comments(64 * 1024, 'c');
    for (size_t i = 0; i < kEntries; ++i) {
        // The keep limit equals kEntries, so all 400 entries of 64 KiB (26214400 bytes of
        // comments) stay stored.
        storage->SaveFeedback(AnnsFeedback(comments), kEntries);
    }
    CountingSink sink;
    std::ostream out(&sink);
    WriteFeedback(*storage, out);
    EXPECT_EQ(sink.heads, kEntries);
    EXPECT_GT(sink.bytes, kEntries * comments.size());
    // Each write is smaller than one comment plus 200 bytes, so no write held two entries'
    // comments.
    EXPECT_LT(sink.largestWrite, comments.size() + 200);
}

} // namespace
} // namespace torvik::server
