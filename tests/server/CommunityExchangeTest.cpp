// The program details and contributions against the real service on
// loopback: the forms as the program builds them, the replies as its
// screening and section reading take them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "HttplibTransport.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "exchange/CheckRequest.h"
#include "protocol/IniSections.h"
#include "protocol/Split.h"
#include "server/CommunityModes.h"
#include "server/DemoCatalogue.h"
#include "server/ModerationLog.h"
#include "server/SqlStorage.h"
#include "service/ReplyScreening.h"
#include "service/ServiceTransport.h"

namespace torvik::server {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Installation ids as the request header carries them. SetUp gives kModerator a moderator account
// and kHelper a non-moderator one. kReporter and kOther get no account, so the service knows them
// only from the checks they send.
const std::string kModerator = "user_E2EDETAILSMODERATOR01_2026-12-11 00:00:00.000";
const std::string kHelper = "user_HELPERHELPERHELPER01_2026-12-11 00:00:00.000"; // an account
const std::string kReporter = "user_REPORTERREPORTER0001_2026-12-11 00:00:00.000";
const std::string kOther = "user_OTHEROTHEROTHER00001_2026-12-11 00:00:00.000";
// Replies are compared as whole strings, so this text must match the service's refusal byte for
// byte. The refusal comes when an approval names no submission while more than one is waiting.
const std::string kAmbiguous =
    "error: more than one submission of this program is waiting for approval; update the program "
    "to approve the one it shows";
// The refusal for an approval whose named version or URL id is no longer the pending one, because
// a newer submission came after the moderator looked.
const std::string kNotTheOneNamed = "error: the submission shown is no longer the one waiting for "
                                    "approval; look at the program again";

// The program's record, INI and screening helpers work on std::wstring, while the transport and
// the expectations use UTF-8 std::string. W and U convert between the two.
std::wstring W(const std::string& text) {
    return Utf8ToString(text);
}
std::string U(const std::wstring& text) {
    return StringToUtf8(text);
}

// Each test gets its own storage from the member initializer, which runs before SetUp. SetUp fills
// that storage and only then starts the service over it. The service is given *storage, and
// running is declared after storage, so the service is destroyed first.
class CommunityExchange : public ::testing::Test {
protected:
    void SetUp() override {
        storage->ImportCatalogue(DemoCatalogue());
        storage->AddAccount(
            {.name = "E2E Moderator", .moderator = true, .installation = kModerator});
        storage->AddAccount({.name = "Helper", .moderator = false, .installation = kHelper});
        running = std::make_unique<RunningService>(*storage);
    }

    // A request as the program sends it: "build", "header", then the fields
    // in order ("mode" among them, where the program puts it).
    std::string Ask(const std::string& installation, const TextFields& fields) {
        // The reply comes back as the raw text the service sent, so tests can compare it whole or
        // read sections from it.
        return AskService(running->Port(), installation, fields);
    }
    // The default asker is kOther, so every seeded report counts as another user's. Asking as
    // kModerator adds the pending_version and pending_urls sections that later tests read.
    std::string Notes(const std::string& program, const std::string& exe,
                      const std::string& installation = kOther) {
        return Ask(
            installation,
            {{"mode", "community_get_notes"}, {"program_name", program}, {"exe_filename", exe}});
    }
    // Always sent as kReporter. All eight fields are sent even when empty, because a missing
    // field, unlike an empty one, is refused with "missing field". A stored post answers
    // "[reply]\r\nok".
    std::string Post(const std::string& alias, const std::string& program, const std::string& exe,
                     const std::string& comment, const std::string& tags,
                     const std::string& productUrl = "", const std::string& downloadUrl = "") {
        return Ask(kReporter, {{"username", alias},
                               {"mode", "community_post_note"},
                               {"program_name", program},
                               {"exe_filename", exe},
                               {"comment", comment},
                               {"tags", tags},
                               {"product_url", productUrl},
                               {"download_url", downloadUrl}});
    }
    // Names no submission, so with two submissions waiting an approval gets kAmbiguous. With
    // exactly one waiting it takes that one.
    std::string Moderate(const std::string& installation, const std::string& mode,
                         const std::string& program, const std::string& exe) {
        return Ask(installation,
                   {{"mode", mode}, {"program_name", program}, {"exe_filename", exe}});
    }
    // An approval by the moderator that names the submission.
    std::string Approve(const std::string& mode, const std::string& program, const std::string& exe,
                        const std::string& field, const std::string& named) {
        // field is "version" or "urls_id", and named is the text the moderator read from
        // pending_version or pending_urls.
        return Ask(
            kModerator,
            {{"mode", mode}, {"program_name", program}, {"exe_filename", exe}, {field, named}});
    }
    // The status the service gives one installation's program in a check.
    std::string Status(const std::string& installation, const std::string& program,
                       const std::string& exe, int major, int minor = 0) {
        // Builds a one-program list the way the program's own scan would and sends it as a check.
        // Besides reading the status, each call records the installation's reported version. The
        // tests use that to create reports, counts and pending versions.
        ProgramLists::RecordList programs;
        programs.push_back(std::make_unique<TProgramRecord>());
        TProgramRecord& r = *programs.back();
        r.ProgramName = W(program);
        r.TargetExePath = L"C:\\Apps\\";
        r.TargetExeFilename = W(exe);
        r.TargetExeVersion1 = major;
        r.TargetExeVersion2 = minor;
        // For example, major 9 and minor 12 give "9.12.0 build:0", the same text the new_versions
        // lines show.
        r.TargetExeVersion = std::to_wstring(major) + L"." + std::to_wstring(minor) + L".0 build:0";
        HttplibTransport transport(running->Port());
        const auto reply = transport.Post(
            kServiceUrl, CheckForUpdatesRequest(L"67", HeaderOf(installation),
                                                CheckProgramLines(programs, L"C:\\Program Files")));
        const auto results = GetIniSectionInternal(L"results", reply.lines, false);
        // A check answers one results line for a program the service knows. Any other count, as
        // for a program outside the catalogue, gives "no result". at(6) throws if the line holds
        // fewer than seven '|'-separated fields, which fails the test instead of reading past the
        // end.
        return results.size() == 1 ? U(_x_Split(results[0], L"|", true).at(6)) : "no result";
    }
    // A section with several lines comes back joined by "\r\n", which is why the expected
    // new_versions values hold "\r\n".
    static std::string Value(const std::string& reply, const std::string& section) {
        return U(IniSectionValue(W(section), TextToLines(W(reply))));
    }
    // A reply the program's screening would throw on is one the program refuses. On failure the
    // whole reply is printed.
    static void ExpectScreenedOk(const std::string& reply) {
        EXPECT_NO_THROW(ScreenReply(W(reply))) << reply;
    }

    // Declared before running so that it outlives the service that reads it.
    std::unique_ptr<Storage> storage = TestStorage();
    std::unique_ptr<RunningService> running;
};

// Seeded notes and reports, read before the service starts.
class SeededCommunity : public CommunityExchange {
protected:
    // Does not call the base SetUp, so no accounts exist here. Reports and notes go straight into
    // storage before the service starts, so none of them pass through request handling.
    void SetUp() override {
        storage->ImportCatalogue(DemoCatalogue());
        // Versions are stored with five-digit parts. For example, "00002.00001.00000.00000" comes
        // back as "2.1.0 build:0" in new_versions.
        const auto report = [&](const std::string& installation, const std::string& versionX) {
            storage->SaveCheck({{installation, "Demo App", "scanfix_app.exe", versionX, "\\Demo\\",
                                 "2026-01-01 00:00:00", 1}},
                               {}, {});
        };
        // Five installations: two at 2.0 and one each at 2.1, 1.2 and 3.0, which gives "5 users".
        // The expected list leaves out 1.2, the one report below the 1.3.0 build:0 the program
        // page shows.
        report(kReporter, "00002.00001.00000.00000");
        report("user_B", "00002.00000.00000.00000");
        report("user_C", "00002.00000.00000.00000");
        report("user_D", "00001.00002.00000.00000");
        report("user_E", "00003.00000.00000.00000");
        // A report for a program the catalogue lacks, so its one reported version is the only
        // candidate in new_versions.
        storage->SaveCheck({{"user_E", "Unknown Thing", "thing.exe", "00001.00000.00000.00000",
                             "\\T\\", "2026-01-01 00:00:00", 1}},
                           {}, {});
        // The file name is stored upper case, and one note uses "demo app". A request for "DEMO
        // APP" with "scanfix_app.exe" still gets both notes, so the service matches names without
        // regard to case.
        const auto note = [&](const std::string& program, const std::string& alias,
                              const std::string& comment, const std::string& tags,
                              const std::string& at) {
            storage->SaveContribution(
                Note{program, "SCANFIX_APP.EXE", "user_B", alias, comment, tags, at}, std::nullopt);
        };
        // Quotes, an SQL-like alias, '|' and "?1" are stored as given. The notes reply turns '|'
        // into '/', while the program page shows '|' HTML-escaped.
        note("Demo App", "Bob'); DROP TABLE notes;--", "50% \"off\" | ?1", "a|b, c",
             "2026-12-10 09:00:00");
        // An empty alias is shown as "anonymous". Both "\r\n" and "\n" become "<br>", and the time
        // is cut to the minute.
        note("demo app", "", "Line one\r\nline two\nthree", "", "2026-12-11 13:05:42");
        // The note matches by program name and file name, although "Lost Program" is not in the
        // catalogue. Its reply has notes but empty URL sections and "0 users".
        note("Lost Program", "E2E Alice", "Only notes", "e2e", "2026-12-11 13:06:00");
        running = std::make_unique<RunningService>(*storage);
    }
};

TEST_F(SeededCommunity, GetNotesAnswersEverySection) {
    const struct {
        std::string program, exe, installation, reply;
    } cases[] = {
        {"DEMO APP", "scanfix_app.exe", kOther,
         "[community_notes]\r\n"
         "anonymous, 2026-12-11 13:05>>>Line one<br>line two<br>three\r\n"
         "Bob'); DROP TABLE notes;--, 2026-12-10 09:00, tags: a/b, c>>>50% \"off\" / ?1\r\n"
         "[product_url]\r\nhttps://example.org/demo-app\r\n"
         "[download_url]\r\nhttps://example.org/demo-app/download\r\n"
         "[filehippo_url]\r\n[filehippo_version]\r\n"
         "[program_id_enc]\r\n64656D6F206170700A7363616E6669785F6170702E657865\r\n"
         "[new_versions]\r\n2 users have 2.0.0 build:0\r\n1 user has 3.0.0 build:0\r\n"
         "1 user has 2.1.0 build:0\r\n"
         "[popularity]\r\n5 users"},
        // The asking installation's own report is no other user's.
        {"Demo App", "scanfix_app.exe", kReporter, ""},
        // The catalogue's own comment is not a community note.
        {"Torvik E2E App", "scanfix_app.exe", kOther,
         "[community_notes]\r\n[product_url]\r\nhttps://example.org/e2e-app\r\n[download_url]\r\n"
         "[filehippo_url]\r\n[filehippo_version]\r\n"
         "[program_id_enc]\r\n746F7276696B2065326520617070"
         "0A7363616E6669785F6170702E657865\r\n[new_versions]\r\n[popularity]\r\n0 users"},
        {"Lost Program", "scanfix_app.exe", kOther,
         "[community_notes]\r\nE2E Alice, 2026-12-11 13:06, tags: e2e>>>Only notes\r\n"
         "[product_url]\r\n[download_url]\r\n[filehippo_url]\r\n[filehippo_version]\r\n"
         "[program_id_enc]\r\n6C6F73742070726F6772616D0A7363616E6669785F6170702E657865\r\n"
         "[new_versions]\r\n[popularity]\r\n0 users"},
        // Not in the catalogue: every version reported is a candidate.
        {"Unknown Thing", "thing.exe", kOther,
         "[community_notes]\r\n[product_url]\r\n[download_url]\r\n[filehippo_url]\r\n"
         "[filehippo_version]\r\n[program_id_enc]\r\n"
         "756E6B6E6F776E207468696E670A7468696E672E657865\r\n"
         "[new_versions]\r\n1 user has 1.0.0 build:0\r\n[popularity]\r\n1 user"},
    };
    // The empty-reply case asks as kReporter. Its own 2.1 report drops out of new_versions, while
    // popularity still counts all five installations.
    for (const auto& c : cases) {
        const std::string reply = Notes(c.program, c.exe, c.installation);
        ExpectScreenedOk(reply);
        if (c.reply.empty()) {
            EXPECT_EQ(Value(reply, "new_versions"),
                      "2 users have 2.0.0 build:0\r\n1 user has 3.0.0 build:0");
            EXPECT_EQ(Value(reply, "popularity"), "5 users");
        } else {
            EXPECT_EQ(reply, c.reply) << c.program;
        }
    }
}

TEST_F(SeededCommunity, TheProgramPageShowsTheDetailsAndUnknownIdsAre404) {
    httplib::Client client("127.0.0.1", running->Port());
    // httplib's read timeout here is in seconds, so a hung service fails the test instead of
    // blocking it.
    client.set_read_timeout(10);
    // The id is taken from the notes reply rather than written in, so the page is reached through
    // the same id the program would show.
    const std::string id = Value(Notes("Demo App", "scanfix_app.exe"), "program_id_enc");
    auto page = client.Get("/TorvikSoftware/Program.aspx?id=" + id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The page escapes the apostrophe as &#39; and quotes as &quot;, but keeps '|', unlike the
    // notes reply.
    for (const char* shown :
         {"<title>Demo App</title>", "1.3.0 build:0", "href=\"https://example.org/demo-app\"",
          "2 users have 2.0.0 build:0", "5 users", "Line one<br>line two<br>three",
          "Bob&#39;); DROP TABLE notes;--, 2026-12-10 09:00, tags: a|b, c",
          "50% &quot;off&quot; | ?1"}) {
        EXPECT_THAT(page->body, HasSubstr(shown));
    }
    // Not hexadecimal, an odd length, upper-case letters in the key, no
    // separator, and a program the service knows nothing of.
    for (const std::string bad :
         {"zz", "646", "44454D4F0A61", "64656D6F", "6E6F6E650A6E6F6E652E657865", ""}) {
        // The path differs in case from the one above, yet both reach the program page. Every bad
        // id, including the empty one, must get 404 with the same text.
        auto missing = client.Get("/program.aspx?id=" + bad);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << bad;
        EXPECT_THAT(missing->body, HasSubstr("Program not found"));
    }
}

// Invented installations reporting a version each: the details, the
// program's page and the page of recent updates list the most reported
// versions, no more than the service's cap.
TEST_F(CommunityExchange, TheDetailsAndPagesListNoMoreVersionsThanTheCap) {
    // Twelve installations report 9.1 to 9.12, and two more report 2.0, which gives "14 users".
    // The expected list orders by count and then by version as numbers, so 9.12 comes before 9.9
    // and the five lines stop at 9.9.
    for (int i = 1; i <= 12; ++i) {
        Status("fake_" + std::to_string(i), "Demo App", "scanfix_app.exe", 9, i);
    }
    Status("user_B", "Demo App", "scanfix_app.exe", 2);
    Status("user_C", "Demo App", "scanfix_app.exe", 2);
    const std::string expected = "2 users have 2.0.0 build:0\r\n1 user has 9.12.0 build:0\r\n"
                                 "1 user has 9.11.0 build:0\r\n1 user has 9.10.0 build:0\r\n"
                                 "1 user has 9.9.0 build:0";
    EXPECT_EQ(Value(Notes("Demo App", "scanfix_app.exe"), "new_versions"), expected);
    EXPECT_EQ(Value(Notes("Demo App", "scanfix_app.exe"), "popularity"), "14 users");

    httplib::Client client("127.0.0.1", running->Port());
    client.set_read_timeout(10);
    const std::string id = Value(Notes("Demo App", "scanfix_app.exe"), "program_id_enc");
    // Each search starts one past the last hit, so overlapping occurrences are counted too.
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    const auto page = client.Get("/program.aspx?id=" + id);
    ASSERT_TRUE(page);
    // Every listed version is one "<li>" on the page, so the count equals the cap only while the
    // page has no other list items.
    EXPECT_EQ(count(page->body, "<li>"), kVersionsShown);
    EXPECT_THAT(page->body, HasSubstr("<li>2 users have 2.0.0 build:0</li>"));
    EXPECT_THAT(page->body, Not(HasSubstr("9.8.0 build:0")));
    // Each version row of the recent-updates page holds one "<td>scanfix_app.exe</td>" cell. The
    // cap therefore shows as the row count, and 9.8 is the first version left out.
    const auto updates = client.Get("/AppFrame_Updater.aspx?mode=2");
    ASSERT_TRUE(updates);
    EXPECT_EQ(count(updates->body, "<td>scanfix_app.exe</td>"), kVersionsShown);
    EXPECT_THAT(updates->body, Not(HasSubstr("9.8.0 build:0")));
}

TEST_F(CommunityExchange, APostedNoteShowsAtTheNextGetNotesDefused) {
    // Each line is the note as the notes section shows it, defused so the program's screening
    // accepts it. The comment and alias are trimmed, and "error:" becomes "error -". A leading '['
    // becomes '('. A ">>>" inside a comment becomes ">> >", and a space keeps the tag "x>" apart
    // from the separator. '|' becomes '/'.
    const struct {
        std::string alias, comment, tags, line;
    } cases[] = {
        {"E2E Alice", "  First line\r\nsecond line\nthird  ", "e2e",
         "E2E Alice, DATE, tags: e2e>>>First line<br>second line<br>third"},
        {"  ", "error: disk on fire; HTTP Error 500; Server Error; Warning: hot", "",
         "anonymous, DATE>>>error - disk on fire; HTTP-Error 500; Server-Error; Warning - hot"},
        {"[reply]", "a >>> b", "x>", "(reply], DATE, tags: x> >>>a >> > b"},
        {"Robert'); DROP TABLE notes;--", "%_\\ ?1 | :x",
         "WARNING</b>:", "Robert'); DROP TABLE notes;--, DATE, tags: WARNING</b> ->>>%_\\ ?1 / :x"},
    };
    // Post times come from the service's clock, so timestamps at minute precision are replaced by
    // DATE before comparing.
    const std::regex date("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        const std::string posted =
            Post(c.alias, "Demo Tool", "scanfix_tool.exe", c.comment, c.tags);
        EXPECT_EQ(posted, "[reply]\r\nok") << c.comment;
        // Notes come newest first, as the seeded 13:05 note comes before the 09:00 one, so each
        // post goes to the front of the expected list.
        expected.insert(expected.begin(), c.line);
    }
    const std::string reply = Notes("demo tool", "SCANFIX_TOOL.EXE");
    ExpectScreenedOk(reply);
    std::vector<std::string> lines;
    for (const auto& line :
         GetIniSectionInternal(L"community_notes", TextToLines(W(reply)), false)) {
        lines.push_back(std::regex_replace(U(line), date, "DATE"));
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(CommunityExchange, FaultyRequestsGetAnErrorLineAndStoreNothing) {
    const TextFields post = {{"username", "A"},     {"mode", "community_post_note"},
                             {"program_name", "P"}, {"exe_filename", "p.exe"},
                             {"comment", "c"},      {"tags", ""},
                             {"product_url", ""},   {"download_url", ""}};
    // Both lambdas take the fields by value, so every case starts from an untouched post. with
    // changes every field of that name.
    const auto without = [](TextFields fields, const std::string& name) {
        std::erase_if(fields, [&](const auto& f) { return f.first == name; });
        return fields;
    };
    const auto with = [](TextFields fields, const std::string& name, const std::string& value) {
        for (auto& f : fields) {
            if (f.first == name) {
                f.second = value;
            }
        }
        return fields;
    };
    const struct {
        std::string installation;
        TextFields fields;
        std::string reply;
    } cases[] = {
        {kReporter, without(post, "username"), "error: missing field username"},
        {kReporter, without(post, "download_url"), "error: missing field download_url"},
        {kReporter, with(with(post, "comment", " \r\n "), "product_url", " "),
         "error: nothing to store: the comment and both URLs are empty"},
        {kReporter, with(post, "comment", std::string(4001, 'c')),
         "error: the field comment is longer than 4000 bytes"},
        {kReporter, with(post, "tags", std::string(201, 't')),
         "error: the field tags is longer than 200 bytes"},
        {kReporter, with(post, "exe_filename", "  "),
         "error: the program name or file name is empty"},
        {"", post, "error: the header field holds no user id"},
        {kOther,
         {{"mode", "community_get_notes"}, {"program_name", "P"}},
         "error: missing field exe_filename"},
        {kOther,
         {{"mode", "custom_program_search"}, {"program_exe_fn", "p.exe"}},
         "error: missing field program_exe_path"},
        {kOther,
         {{"mode", "custom_program_search"},
          {"program_exe_fn", ""},
          {"program_exe_path", ""},
          {"program_details", ""}},
         "error: the field program_exe_fn is empty"},
        {kModerator,
         {{"mode", "community_approve_app"}, {"exe_filename", "p.exe"}},
         "error: missing field program_name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.installation, c.fields), c.reply);
    }
    // Refused requests store neither notes nor URLs for "P". An empty result here means no case
    // stored anything under that name.
    EXPECT_TRUE(storage->LoadNotes("P", "p.exe", 10).empty());
    EXPECT_EQ(storage->NewestUrls("P", "p.exe"), std::nullopt);
}

TEST_F(CommunityExchange, OnlyModeratorsDecideAndNothingChangesForOthers) {
    // kReporter's report at 2.0 becomes the pending version. The status "3" must stay the same
    // after the refusals below.
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 2), "3");
    ASSERT_EQ(Post("R", "Demo App", "scanfix_app.exe", "", "", "https://r.example/"),
              "[reply]\r\nok");
    const std::pair<std::string, std::string> modes[] = {
        {"community_approve_app", "error: only moderators may approve versions"},
        {"community_approve_app_url", "error: only moderators may approve URLs"},
        {"community_reject_app", "error: only moderators may take submissions offline"}};
    // A caller without an account, an account without the moderator flag and an empty installation
    // are each refused in the same words for all three modes.
    for (const std::string& who : {kOther, kHelper, std::string()}) {
        for (const auto& [mode, refusal] : modes) {
            const std::string reply = Moderate(who, mode, "Demo App", "scanfix_app.exe");
            EXPECT_EQ(reply, refusal) << who;
            EXPECT_THAT(reply, HasSubstr("moderator"));
        }
    }
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 2), "3");
    EXPECT_EQ(Value(Notes("Demo App", "scanfix_app.exe"), "product_url"),
              "https://example.org/demo-app");
}

TEST_F(CommunityExchange, AnApprovedVersionIsTheCataloguesAtOnce) {
    // The three statuses before any decision: kOther at the catalogue's 1.3, kReporter at 2.0 and
    // user_X at 4.
    EXPECT_EQ(Status(kOther, "Demo App", "scanfix_app.exe", 1, 3), "2");
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 2), "3");
    EXPECT_EQ(Status("user_X", "Demo App", "scanfix_app.exe", 4), "3");
    // A rejected submission is not approved; the one after it is.
    EXPECT_EQ(Moderate(kModerator, "community_reject_app", "Demo App", "scanfix_app.exe"), "");
    EXPECT_EQ(Moderate(kModerator, "community_approve_app", "Demo App", "scanfix_app.exe"),
              "error: nothing of this program is waiting for approval");
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 3), "3");

    // "DEMO APP" differs in case from the reported name and still finds the submission. After
    // approval, 3.0 is the catalogue's version, and kReporter's status turns from "3" to "2".
    const std::string approved =
        Moderate(kModerator, "community_approve_app", "DEMO APP", "scanfix_app.exe");
    EXPECT_EQ(approved, "");
    ExpectScreenedOk(approved);
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 3), "2");
    EXPECT_EQ(Status(kOther, "Demo App", "scanfix_app.exe", 1, 3), "1");
    EXPECT_EQ(Status("user_X", "Demo App", "scanfix_app.exe", 4), "3");

    // A program new to the catalogue comes in with the highest reported
    // version.
    EXPECT_EQ(Status(kReporter, "New Tool", "new.exe", 5), "no result");
    EXPECT_EQ(Status(kOther, "New Tool", "new.exe", 6), "no result");
    // Versions 5 and 6 are both waiting, so an approval without a version is refused. The
    // moderator is shown the higher one, 6.0.0.
    EXPECT_EQ(Moderate(kModerator, "community_approve_app", "New Tool", "new.exe"), kAmbiguous)
        << "a request that names no version, with two reported";
    EXPECT_EQ(Value(Notes("New Tool", "new.exe", kModerator), "pending_version"), "6.0.0 build:0");
    EXPECT_EQ(Approve("community_approve_app", "New Tool", "new.exe", "version", "5.0.0 build:0"),
              kNotTheOneNamed);
    EXPECT_EQ(Approve("community_approve_app", "New Tool", "new.exe", "version", "6.0.0 build:0"),
              "");
    EXPECT_EQ(Status(kOther, "New Tool", "new.exe", 6), "2");
    EXPECT_EQ(Status(kReporter, "New Tool", "new.exe", 5), "1");
    EXPECT_EQ(Moderate(kModerator, "community_approve_app", "Nothing", "nothing.exe"),
              "error: nothing of this program is waiting for approval");
    // What a restarted service reads.
    running = std::make_unique<RunningService>(*storage);
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 3), "2");
}

TEST_F(CommunityExchange, ApprovedUrlsReplaceTheCataloguesAndRejectedOnesStayOut) {
    const auto urls = [&] {
        const std::string reply = Notes("Demo Tool", "scanfix_tool.exe");
        return std::pair(Value(reply, "product_url"), Value(reply, "download_url"));
    };
    const auto approveUrl = [&] {
        return Moderate(kModerator, "community_approve_app_url", "demo tool", "scanfix_tool.exe");
    };
    // The first submission has only a download URL, and the second has both. Pending URLs stay out
    // of the reply, which still shows the catalogue's product URL and no download URL.
    ASSERT_EQ(Post("", "Demo Tool", "scanfix_tool.exe", "", "", "", "https://old.example/dl"),
              "[reply]\r\nok");
    ASSERT_EQ(Post("", "Demo Tool", "scanfix_tool.exe", "", "", "https://new.example/",
                   "https://new.example/dl"),
              "[reply]\r\nok");
    EXPECT_EQ(urls(), std::pair(std::string("https://example.org/demo-tool"), std::string()))
        << "pending URLs are not shown";
    EXPECT_EQ(approveUrl(), kAmbiguous) << "two are waiting, and the request names neither";
    const std::string shown =
        Value(Notes("Demo Tool", "scanfix_tool.exe", kModerator), "pending_urls");
    // The urls_id read by the moderator approves the newer submission. The older one is then gone
    // rather than left waiting.
    EXPECT_EQ(
        Approve("community_approve_app_url", "demo tool", "scanfix_tool.exe", "urls_id", shown),
        "");
    EXPECT_EQ(urls(), std::pair(std::string("https://new.example/"),
                                std::string("https://new.example/dl")));
    EXPECT_EQ(approveUrl(), "error: nothing of this program is waiting for approval")
        << "the older submission was superseded";

    // A rejected product URL, even one that begins with "error:", never reaches the reply, and the
    // approved URL stays.
    ASSERT_EQ(Post("", "Demo Tool", "scanfix_tool.exe", "", "", "error: x"), "[reply]\r\nok");
    EXPECT_EQ(Moderate(kModerator, "community_reject_app", "Demo Tool", "scanfix_tool.exe"), "");
    EXPECT_EQ(approveUrl(), "error: nothing of this program is waiting for approval");
    EXPECT_EQ(urls().first, "https://new.example/");

    // URLs can only be approved for a program the catalogue holds, and "Stranger" is not in it.
    ASSERT_EQ(Post("", "Stranger", "s.exe", "", "", "https://s.example/"), "[reply]\r\nok");
    EXPECT_EQ(Moderate(kModerator, "community_approve_app_url", "Stranger", "s.exe"),
              "error: the program is not in the catalogue; approve a version first");
}

// What a moderator was shown is what an approval takes: a submission that
// came, went or was decided on since then refuses it, and each decision
// joins the moderation log with the moderator's name.
TEST_F(CommunityExchange, AnApprovalTakesOnlyTheSubmissionTheModeratorWasShown) {
    const auto shown = [&](const std::string& section) {
        return Value(Notes("Demo App", "scanfix_app.exe", kModerator), section);
    };
    // Pending sections go only to moderators. kHelper has an account but no moderator flag.
    EXPECT_THAT(Notes("Demo App", "scanfix_app.exe", kHelper), Not(HasSubstr("[pending_")))
        << "only moderators are told";
    EXPECT_EQ(shown("pending_version"), "");
    EXPECT_EQ(shown("pending_urls"), "");
    // An empty named version while nothing waits is refused as nothing waiting, not as an empty
    // field.
    EXPECT_EQ(Approve("community_approve_app", "Demo App", "scanfix_app.exe", "version", ""),
              "error: nothing of this program is waiting for approval");

    Status(kReporter, "Demo App", "scanfix_app.exe", 2);
    const std::string version = shown("pending_version");
    EXPECT_EQ(version, "2.0.0 build:0");
    // kOther's 3.0 report arrives after the moderator read 2.0. Naming 2.0 is then refused, and so
    // is naming nothing, since two versions wait.
    Status(kOther, "Demo App", "scanfix_app.exe", 3); // after the moderator looked
    EXPECT_EQ(Approve("community_approve_app", "Demo App", "scanfix_app.exe", "version", version),
              kNotTheOneNamed);
    EXPECT_EQ(Moderate(kModerator, "community_approve_app", "Demo App", "scanfix_app.exe"),
              kAmbiguous);
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 2), "3") << "nothing approved";
    EXPECT_EQ(shown("pending_version"), "3.0.0 build:0");
    // The length limit comes from CommunityLimits{}.submission. One byte over it gives the refusal
    // that states 100 bytes.
    EXPECT_EQ(Approve("community_approve_app", "Demo App", "scanfix_app.exe", "version",
                      std::string(CommunityLimits{}.submission + 1, '3')),
              "error: the field version is longer than 100 bytes");

    ASSERT_EQ(Post("", "Demo App", "scanfix_app.exe", "", "", "https://seen.example/"),
              "[reply]\r\nok");
    const std::string seenUrls = shown("pending_urls");
    ASSERT_EQ(Post("", "Demo App", "scanfix_app.exe", "", "", "https://late.example/"),
              "[reply]\r\nok");
    EXPECT_EQ(
        Approve("community_approve_app_url", "Demo App", "scanfix_app.exe", "urls_id", seenUrls),
        kNotTheOneNamed)
        << "a newer one came";
    const std::string lateUrls = shown("pending_urls");
    EXPECT_NE(lateUrls, seenUrls);
    // One rejection takes both pending versions and both pending URL submissions offline.
    // Approving either by the names read earlier then finds nothing waiting.
    EXPECT_EQ(Moderate(kModerator, "community_reject_app", "Demo App", "scanfix_app.exe"), "");
    for (const auto& [mode, field, named] :
         {std::tuple{"community_approve_app_url", "urls_id", lateUrls},
          std::tuple{"community_approve_app", "version", std::string("3.0.0 build:0")}}) {
        EXPECT_EQ(Approve(mode, "Demo App", "scanfix_app.exe", field, named),
                  "error: nothing of this program is waiting for approval")
            << "rejected: " << mode;
    }
    EXPECT_EQ(Value(Notes("Demo App", "scanfix_app.exe"), "product_url"),
              "https://example.org/demo-app");

    // user_NEWER's 4.0 is the only version submitted after the rejection, and taken.example is the
    // only URL submission. Both are approved by what the moderator is shown.
    Status("user_NEWER", "Demo App", "scanfix_app.exe", 4);
    ASSERT_EQ(Post("", "Demo App", "scanfix_app.exe", "", "", "https://taken.example/"),
              "[reply]\r\nok");
    EXPECT_EQ(Approve("community_approve_app", "Demo App", "scanfix_app.exe", "version",
                      shown("pending_version")),
              "");
    const std::string takenUrls = shown("pending_urls");
    EXPECT_EQ(
        Approve("community_approve_app_url", "Demo App", "scanfix_app.exe", "urls_id", takenUrls),
        "");
    EXPECT_EQ(Status(kReporter, "Demo App", "scanfix_app.exe", 4), "2");
    EXPECT_EQ(Value(Notes("Demo App", "scanfix_app.exe"), "product_url"), "https://taken.example/");
    // The community's list tells the approved URLs from those still waiting.
    ASSERT_EQ(Post("", "Demo App", "scanfix_app.exe", "", "", "https://next.example/"),
              "[reply]\r\nok");
    // With order "1" and a filter, each line of get_latest_urls ends in "|approved" or "|pending".
    // next.example has an empty download URL, which gives "||".
    const std::string latest =
        Ask(kOther, {{"mode", "get_latest_urls"}, {"filter", "demo app"}, {"order", "1"}});
    EXPECT_THAT(latest, HasSubstr("|https://next.example/||"));
    EXPECT_THAT(latest, HasSubstr("|pending\r\n"));
    const size_t taken = latest.find("https://taken.example/");
    ASSERT_NE(taken, std::string::npos) << latest;
    // find returns npos when the taken line is the last and has no '\r'. min then gives the
    // reply's end, and the 9 bytes before it must be "|approved".
    const size_t end = std::min(latest.find('\r', taken), latest.size());
    EXPECT_EQ(latest.substr(end - 9, 9), "|approved") << latest;

    char* text = nullptr;
    size_t size = 0;
    // open_memstream is POSIX. text and size are valid only after fclose, and the buffer belongs
    // to the caller, so it is freed with free.
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    WriteModerationLog(*storage, out);
    std::fclose(out);
    const std::string log(text, size);
    std::free(text);
    // Each log line holds an entry number, a UTC time, the moderator's account name, the action,
    // the program with its file, the submission and the values.
    const std::regex line(R"(#\d+ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC, E2E Moderator, )"
                          R"(([a-zA-Z ]+), Demo App \(scanfix_app.exe\), submission: ([^,]*), )"
                          R"(values: (.*)\n)");
    std::vector<std::string> decisions;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it) {
        decisions.push_back((*it)[1].str() + " | " + (*it)[2].str() + " | " + (*it)[3].str());
    }
    // Only the three decisions that took effect appear, in order. The rejection counts two
    // versions (2.0 and 3.0) and two URL submissions. Versions are logged with four parts, and the
    // old version is shown.
    EXPECT_THAT(decisions,
                ::testing::ElementsAre(
                    "take offline | pending ones | 2 version submissions and 2 URL submissions "
                    "taken offline",
                    "approve version | version 4.0.0.0 | latest version 4.0.0.0 (was 1.3.0.0)",
                    "approve URLs | URLs #" + takenUrls + " | product URL https://taken.example/"))
        << log;
}

TEST_F(CommunityExchange, CustomProgramSearchNamesTheBestMatch) {
    // Three catalogue programs share scanfix_app.exe; Demo App is the most
    // reported of them.
    Status(kReporter, "Demo App", "scanfix_app.exe", 1);
    // Three installations report "Reported Name" and one reports "Rare Name" for reported.exe, so
    // the most reported name wins. The only name reported for marked.exe begins with "Error:".
    for (const std::string& who : {kReporter, kOther, std::string("user_Y")}) {
        Status(who, "Reported Name", "reported.exe", 1);
    }
    Status("user_Y", "Rare Name", "reported.exe", 1);
    Status("user_Y", "Error: Name", "marked.exe", 1);
    const struct {
        // A ProductName or FileDescription in the details names the program even when the path
        // names another, and the file name matches without regard to case. Details naming a
        // program under a different file name give no match.
        std::string exe, path, details, result;
    } cases[] = {
        {"'; DROP TABLE programs;--|.exe", "'|\\", "[ProductName]\r\n' OR 1=1 --", ""},
        {"SCANFIX_APP.EXE", "C:\\Apps\\", "", "Demo App"},
        {"scanfix_app.exe", "C:\\Apps\\",
         "[CompanyName]\r\nScanfix\r\n[ProductName]\r\nDEMO BETA\r\n", "Demo Beta"},
        {"scanfix_app.exe", "C:\\Apps\\", "FileDescription=Torvik E2E App\r\n", "Torvik E2E App"},
        {"scanfix_app.exe", "C:\\Program Files\\Torvik E2E App\\", "", "Torvik E2E App"},
        {"scanfix_app.exe", "C:\\Program Files\\Torvik E2E App\\", "[ProductName]\r\nDemo Beta\r\n",
         "Demo Beta"},
        {"reported.exe", "D:\\", "", "Reported Name"},
        {"marked.exe", "D:\\", "", ""},
        {"nowhere.exe", "D:\\", "[ProductName]\r\nDemo App\r\n", ""},
    };
    for (const auto& c : cases) {
        const std::string reply = Ask(kOther, {{"mode", "custom_program_search"},
                                               {"program_exe_fn", c.exe},
                                               {"program_exe_path", c.path},
                                               {"program_details", c.details}});
        // With no match the reply is the section header alone, without a trailing "\r\n".
        EXPECT_EQ(reply, c.result.empty() ? "[search_result]" : "[search_result]\r\n" + c.result)
            << c.exe << " " << c.path << " " << c.details;
    }
}

} // namespace
} // namespace torvik::server
