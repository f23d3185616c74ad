// The community lists and the staff's merge against the real service on
// loopback: the requests as the program sends them (fields after "mode"),
// the replies as its screening and section reading take them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "HttplibTransport.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "exchange/CommunityLists.h"
#include "protocol/IniSections.h"
#include "protocol/Split.h"
#include "server/SqlStorage.h"
#include "service/ReplyScreening.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// Installation strings that identify each caller. SetUp gives the moderator a moderator account
// and the helper an ordinary account, and leaves the asker with none, so the merge test can check
// that both a stranger and a plain account are refused.
const std::string kModerator = "user_LISTSMODERATOR000001_2026-12-11 00:00:00.000";
const std::string kHelper = "user_LISTSHELPER000000001_2026-12-11 00:00:00.000"; // no moderator
const std::string kAsker = "user_LISTSASKER0000000001_2026-12-11 00:00:00.000";

// The program's section reader and splitter work on wide text, so replies are widened before
// reading and narrowed again for comparison with the expected UTF-8 strings.
std::wstring W(const std::string& text) {
    return Utf8ToString(text);
}
std::string U(const std::wstring& text) {
    return StringToUtf8(text);
}

// A catalogue program with the URLs given.
CatalogueEntry Program(const std::string& name, const std::string& exe, const std::string& version,
                       const std::string& productUrl = "", const std::string& downloadUrl = "") {
    // The URLs default to empty, so entries such as "[Bracket] App" have neither a product nor a
    // download URL. No entry in these tests has comments or an icon.
    return {.programName = name,
            .exeFilename = exe,
            .latestVersion = version,
            .productUrl = productUrl,
            .downloadUrl = downloadUrl,
            .comments = "",
            .hasIcon = false};
}

// A database with a catalogue entered over three days, reports, notes,
// submissions, URL proposals and the download site's list; the storage's
// clock stands at the day each was written.
class ListsExchange : public ::testing::Test {
protected:
    // The order of steps matters. At() moves the storage's clock before each import, so the input
    // and update dates differ by day. Everything is written before the service starts on the
    // finished database.
    void SetUp() override {
        At(1);
        storage->ImportCatalogue(
            {Program("Demo App", "scanfix_app.exe", "1.3.0.0", "https://example.org/app",
                     "https://example.org/app/dl"),
             Program("Demo Tool", "scanfix_tool.exe", "10.0.2.100", "https://example.org/tool")});
        // The day-2 programs carry the characters a reply line must defuse: "%" and "_" (SQL LIKE
        // wildcards), "|" (the field separator), a leading "[" (a section header) and "Error:" (an
        // error marker). Their catalogue numbers 3 to 6 follow this order.
        At(2);
        storage->ImportCatalogue({Program("100% Fun_Tool", "fun_tool.exe", "2.0",
                                          "https://example.org/fun?a=1|b=error: x"),
                                  Program("[Bracket] App", "bracket.exe", "1.0"),
                                  Program("Pipe|Name", "pipe.exe", "1.0"),
                                  Program("Error: App", "marker.exe", "1.0")});
        At(3);
        // A new version moves the date of Demo Tool; the same version keeps
        // Demo App's.
        storage->ImportCatalogue(
            {Program("Demo Tool", "scanfix_tool.exe", "10.0.3.0", "https://example.org/tool"),
             Program("Demo App", "scanfix_app.exe", "1.3.0.0", "https://example.org/app",
                     "https://example.org/app/dl")});

        // Popularity counts the reporting installations. Demo App gets 3 (A, B, C), Unknown Thing
        // 2 and Demo Tool 1. Versions use the zero-padded four-part form, which the lists show as
        // "2.0.0 build:0". "[Odd] Thing" cannot begin a line, so no list shows it.
        Report("user_A", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000");
        Report("user_B", "Demo App", "scanfix_app.exe", "00001.00003.00000.00000");
        Report("user_C", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000");
        Report("user_A", "Demo Tool", "scanfix_tool.exe", "00010.00000.00002.00100");
        Report("user_A", "Unknown Thing", "thing.exe", "00003.00001.00000.00000");
        Report("user_B", "Unknown Thing", "thing.exe", "00001.00000.00000.00000");
        Report("user_B", "[Odd] Thing", "odd.exe", "00001.00000.00000.00000");
        // The third list holds found updates. The user_C entry differs only in the case of name
        // and file, and the expected latest_updates list has a single Demo App row with user_A's
        // earlier time.
        storage->SaveCheck({}, {},
                           {{"user_A", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000",
                             "2026-12-05 10:00:00"},
                            {"user_C", "demo app", "SCANFIX_APP.EXE", "00002.00000.00000.00000",
                             "2026-12-06 10:00:00"},
                            {"user_A", "Demo Tool", "scanfix_tool.exe", "00010.00001.00000.00000",
                             "2026-12-07 10:00:00"}});

        // The replies show this text as "Fast.  Really / fast; error - none". The CR LF becomes
        // two spaces, "|" becomes "/" and "error:" becomes "error -".
        Note("Demo App", "user_A", "Fast.\r\nReally | fast; error: none", "2026-12-08 09:00:00");
        Note("Demo Tool", "user_B", "[Tip] use 50% less_memory", "2026-12-09 09:00:00");
        Note("Unknown Thing", "user_B", "Where is its page?", "2026-12-10 09:00:00");
        // This note on the program whose name holds an error marker must not appear in
        // latest_comments.
        Note("Error: App", "user_B", "Never shown", "2026-12-10 10:00:00");
        // The "|" in the product URL comes back as "/" in latest_urls.
        Urls("Demo Tool", "user_A", "https://t.example/p|q", "https://t.example/dl",
             "2026-12-11 09:00:00");
        // This entry has an empty product URL, which stays an empty field. The space in "HTTP
        // Error" comes back as a hyphen, so the text cannot read as an error marker.
        Urls("Demo App", "user_B", "", "https://HTTP Error.example/", "2026-12-11 10:00:00");

        // Each site entry holds an id, name, URL, version, title and two times. "Ex|tra" and
        // "error: y" come back defused as "Ex/tra" and "error - y" in hippo_right.
        storage->ImportSiteEntries(
            {{"app-1", "Demo App", "https://site.example/app", "2.0", "Demo App 2.0",
              "2026-11-01 08:00:00", "2026-11-20 08:00:00"},
             {"tool_2", "Demo Tool", "https://site.example/tool", "10.1", "Demo Tool 10.1",
              "2026-11-02 08:00:00", "2026-11-02 08:00:00"},
             {"x.3", "Ex|tra", "https://site.example/x?error: y", "", "Ex|tra",
              "2026-11-03 08:00:00", "2026-11-03 08:00:00"}});

        storage->AddAccount(
            {.name = "Lists Moderator", .moderator = true, .installation = kModerator});
        storage->AddAccount({.name = "Helper", .moderator = false, .installation = kHelper});
        // The service is started last, over the filled storage. It is declared after storage, so
        // it is destroyed before it.
        running = std::make_unique<RunningService>(*storage);
    }

    // Sets the clock to 10:00 on the given December day, which is why every catalogue date in the
    // expected lines reads 10:00:00.
    void At(int day) { now = std::chrono::sys_days{std::chrono::December / day / 2026} + 10h; }
    // Records one installation reporting one program, with a fixed path and time. Only the
    // installation, program, file and version vary between the calls.
    void Report(const std::string& installation, const std::string& program, const std::string& exe,
                const std::string& versionX) {
        storage->SaveCheck(
            {{installation, program, exe, versionX, "\\Apps\\", "2026-01-01 00:00:00", 1}}, {}, {});
    }
    void Note(const std::string& program, const std::string& installation,
              const std::string& comment, const std::string& at) {
        // The file name is derived from the program so that each note matches its catalogue or
        // reported entry. Any other program, here "Error: App", gets marker.exe.
        const std::string exe = program == "Demo App"        ? "scanfix_app.exe"
                                : program == "Demo Tool"     ? "scanfix_tool.exe"
                                : program == "Unknown Thing" ? "thing.exe"
                                                             : "marker.exe";
        // Saves a note with no URL submission; Urls() does the reverse.
        storage->SaveContribution(server::Note{program, exe, installation, "", comment, "", at},
                                  std::nullopt);
    }
    void Urls(const std::string& program, const std::string& installation,
              const std::string& productUrl, const std::string& downloadUrl,
              const std::string& at) {
        // Only the two demo programs get URL proposals, so the file name is chosen between just
        // those two.
        storage->SaveContribution(
            std::nullopt, UrlSubmission{.programName = program,
                                        .exeFilename = program == "Demo App" ? "scanfix_app.exe"
                                                                             : "scanfix_tool.exe",
                                        .installation = installation,
                                        .productUrl = productUrl,
                                        .downloadUrl = downloadUrl,
                                        .submittedAt = at});
    }

    std::string Ask(const std::string& installation, const TextFields& fields) {
        return AskService(running->Port(), installation, fields);
    }
    // Fields go in the order the program sends them for the community lists: mode, then filter,
    // then order.
    std::string List(const std::string& mode, const std::string& filter, const std::string& order) {
        return Ask(kAsker, {{"mode", mode}, {"filter", filter}, {"order", order}});
    }
    // The staff lists take search_all instead of order. The caller defaults to the asker, and the
    // staff-list test expects them to answer that caller.
    std::string Staff(const std::string& mode, const std::string& filter, const std::string& all,
                      const std::string& installation = kAsker) {
        return Ask(installation, {{"mode", mode}, {"filter", filter}, {"search_all", all}});
    }
    // The merge request puts both ids before mode, as the program sends it.
    std::string Merge(const std::string& installation, const std::string& siteId,
                      const std::string& programId) {
        return Ask(installation,
                   {{"hippo_id", siteId}, {"torvik_id", programId}, {"mode", "merge_hippo"}});
    }
    // The records of a section as the program reads them: split at "|",
    // trimmed.
    static std::vector<std::vector<std::string>> Records(const std::string& reply,
                                                         const std::string& section) {
        std::vector<std::vector<std::string>> records;
        // Only the named section's lines are read. Each line is split at "|", so a record holds
        // exactly as many fields as the line has separators plus one.
        for (const auto& line : GetIniSectionInternal(W(section), TextToLines(W(reply)), false)) {
            std::vector<std::string> fields;
            for (const auto& field : _x_Split(line, L"|", true)) {
                fields.push_back(U(field));
            }
            records.push_back(fields);
        }
        return records;
    }
    // One field of every record.
    static std::vector<std::string> Column(const std::string& reply, const std::string& section,
                                           size_t field = 0) {
        // at() throws on a record shorter than the field asked for, so a short line fails the test
        // instead of reading past the end.
        std::vector<std::string> column;
        for (const auto& record : Records(reply, section)) {
            column.push_back(record.at(field));
        }
        return column;
    }
    static void ExpectScreenedOk(const std::string& reply) {
        // ScreenReply throws on any reply the program would refuse, so this checks that every list
        // reply passes the program's own screening.
        EXPECT_NO_THROW(ScreenReply(W(reply))) << reply;
    }

    // The storage's clock reads this field on each write. It is declared before storage so that it
    // exists before the lambda can be called.
    std::chrono::system_clock::time_point now;
    // The lambda captures this, so the storage must not outlive the fixture. Member order
    // guarantees it is destroyed before now.
    std::unique_ptr<Storage> storage = TestStorage([this] { return now; });
    std::unique_ptr<RunningService> running;
};

// With order 1 the newest date comes first. In search that means Demo Tool (updated on day 3),
// then Fun Tool (day 2), then Demo App (day 1). Only the reported programs appear in the other
// lists.
TEST_F(ListsExchange, EachListAnswersItsSectionWithTheFieldsInTheProgramsOrder) {
    const struct {
        std::string mode, section;
        std::vector<std::string> lines;
    } cases[] = {
        {"search_programs",
         "results",
         {"Demo Tool|scanfix_tool.exe|10.0.3 build:0|2026-12-03 "
          "10:00:00|1|https://example.org/tool",
          "100% Fun_Tool|fun_tool.exe|2.0.0 build:0|2026-12-02 10:00:00|0|"
          "https://example.org/fun?a=1/b=error - x",
          "Demo App|scanfix_app.exe|1.3.0 build:0|2026-12-01 10:00:00|3|"
          "https://example.org/app"}},
        {"get_latest_comments",
         "latest_comments",
         {"Unknown Thing|thing.exe|3.1.0 build:0|Where is its page?|2026-12-10 09:00:00|2",
          "Demo Tool|scanfix_tool.exe|10.0.3 build:0|[Tip] use 50% less_memory|"
          "2026-12-09 09:00:00|1",
          "Demo App|scanfix_app.exe|1.3.0 build:0|Fast.  Really / fast; error - none|"
          "2026-12-08 09:00:00|3"}},
        {"get_latest_updates",
         "latest_updates",
         {"Demo Tool|scanfix_tool.exe|10.1.0 build:0|https://example.org/tool|"
          "2026-12-07 10:00:00|1",
          "Demo App|scanfix_app.exe|2.0.0 build:0|https://example.org/app|2026-12-05 10:00:00|3"}},
        {"get_latest_urls",
         "latest_urls",
         {"Demo App|scanfix_app.exe|1.3.0 build:0||https://HTTP-Error.example/|"
          "2026-12-11 10:00:00|3|pending",
          "Demo Tool|scanfix_tool.exe|10.0.3 build:0|https://t.example/p/q|https://t.example/dl|"
          "2026-12-11 09:00:00|1|pending"}},
        {"get_pending_programs",
         "programs_missing_url",
         {"Unknown Thing|thing.exe|3.1.0 build:0|not in the catalogue|2",
          "Demo Tool|scanfix_tool.exe|10.0.3 build:0|no download URL|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The same empty filter and order 1 are used for every list, so only the mode selects the
        // section and its fields.
        const std::string reply = List(c.mode, "", "1");
        ExpectScreenedOk(reply);
        // The reply is the header and its lines joined by CR LF, with no trailing line break, so
        // any extra blank line or spacing fails the exact comparison.
        std::string expected = "[" + c.section + "]";
        for (const std::string& line : c.lines) {
            expected += "\r\n" + line;
        }
        EXPECT_EQ(reply, expected);
    }
}

// Even the caller without an account gets both staff lists here, in full, with search_all 1.
TEST_F(ListsExchange, TheStaffListsShowTheDownloadSiteAndTheNumberedCatalogue) {
    const std::string right = Staff("get_hippo_right", "", "1");
    ExpectScreenedOk(right);
    EXPECT_EQ(right, "[hippo_right]\r\n"
                     "app-1|Demo App|https://site.example/app|Demo App 2.0|2026-11-01 08:00:00|"
                     "2026-11-20 08:00:00\r\n"
                     "tool_2|Demo Tool|https://site.example/tool|Demo Tool 10.1|"
                     "2026-11-02 08:00:00|2026-11-02 08:00:00\r\n"
                     "x.3|Ex/tra|https://site.example/x?error - y|Ex/tra|2026-11-03 08:00:00|"
                     "2026-11-03 08:00:00");
    const std::string left = Staff("get_hippo_left", "", "1");
    ExpectScreenedOk(left);
    // Numbers in the order the catalogue first held the programs; names as
    // free text here, defused, since the program selects by the number.
    EXPECT_EQ(left, "[hippo_left]\r\n"
                    "3|100% Fun_Tool|fun_tool.exe|2.0.0 build:0|2026-12-02 10:00:00|"
                    "2026-12-02 10:00:00|0\r\n"
                    "4|[Bracket] App|bracket.exe|1.0.0 build:0|2026-12-02 10:00:00|"
                    "2026-12-02 10:00:00|0\r\n"
                    "1|Demo App|scanfix_app.exe|1.3.0 build:0|2026-12-01 10:00:00|"
                    "2026-12-01 10:00:00|3\r\n"
                    "2|Demo Tool|scanfix_tool.exe|10.0.3 build:0|2026-12-01 10:00:00|"
                    "2026-12-03 10:00:00|1\r\n"
                    "6|Error - App|marker.exe|1.0.0 build:0|2026-12-02 10:00:00|"
                    "2026-12-02 10:00:00|0\r\n"
                    "5|Pipe/Name|pipe.exe|1.0.0 build:0|2026-12-02 10:00:00|"
                    "2026-12-02 10:00:00|0");
    // With search_all 0, the left list matches "TOOL" regardless of case against Fun_Tool and Demo
    // Tool. Field 1 is read because field 0 is the catalogue number.
    EXPECT_THAT(Column(Staff("get_hippo_left", "TOOL", "0"), "hippo_left", 1),
                ElementsAre("100% Fun_Tool", "Demo Tool"));
    // The filter matches the site entries' names, which selects the two demo entries and leaves
    // out x.3.
    EXPECT_THAT(Column(Staff("get_hippo_right", "demo", "0"), "hippo_right"),
                ElementsAre("app-1", "tool_2"));
}

TEST_F(ListsExchange, TheOrderChoosesPopularityInputDateOrChance) {
    // Order 0 sorts by popularity: Demo App with 3 reports, Demo Tool with 1, then Fun Tool with
    // 0.
    EXPECT_THAT(Column(List("search_programs", "", "0"), "results"),
                ElementsAre("Demo App", "Demo Tool", "100% Fun_Tool"));
    EXPECT_THAT(Column(List("search_programs", "", "1"), "results"),
                ElementsAre("Demo Tool", "100% Fun_Tool", "Demo App"));
    // Popularity again: Demo App 3, Unknown Thing 2, Demo Tool 1, the reverse of these notes'
    // dates.
    EXPECT_THAT(Column(List("get_latest_comments", "", "0"), "latest_comments"),
                ElementsAre("Demo App", "Unknown Thing", "Demo Tool"));
    EXPECT_THAT(Column(List("get_pending_programs", "", "0"), "programs_missing_url"),
                ElementsAre("Unknown Thing", "Demo Tool"));
    // At random: the same rows in some order, each once, and every one of
    // the 3! orders turns up. A uniform shuffle misses a given order in
    // kTries requests with probability (5/6)^kTries, so any of the six with
    // at most 6 * (5/6)^300, below 1e-23; a fixed or rotating order, or a
    // shuffle that favours a few orders, fails.
    constexpr int kTries = 300;
    std::set<std::vector<std::string>> orders;
    // The loop ends as soon as all six orders have been seen, so the test usually needs far fewer
    // than kTries requests.
    for (int i = 0; i < kTries && orders.size() < 6; ++i) {
        const std::vector<std::string> order = Column(List("search_programs", "", "2"), "results");
        // Each shuffled reply must still hold the same three programs exactly once. ASSERT stops
        // at the first reply that drops or repeats one.
        ASSERT_THAT(order, UnorderedElementsAreArray({"Demo App", "Demo Tool", "100% Fun_Tool"}));
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 6u) << "orders seen in " << kTries << " requests";
}

// Each filter is trimmed and matched as plain text. "_" matches all three because each file name
// holds an underscore, and "%" matches only the name that holds one, so neither acts as a
// wildcard.
TEST_F(ListsExchange, TheFilterIsLiteralTextInNameOrFileNameIgnoringCase) {
    const struct {
        std::string mode, section, filter;
        std::vector<std::string> names;
    } cases[] = {
        {"search_programs", "results", "  demo ", {"Demo Tool", "Demo App"}},
        {"search_programs", "results", "SCANFIX_T", {"Demo Tool"}},
        {"search_programs", "results", "%", {"100% Fun_Tool"}},
        {"search_programs", "results", "_", {"Demo Tool", "100% Fun_Tool", "Demo App"}},
        {"search_programs", "results", "n_t", {"100% Fun_Tool"}},
        {"search_programs", "results", "' OR 1=1 --", {}},
        {"search_programs", "results", "fun|x", {}},
        {"search_programs", "results", "bracket", {}}, // cannot begin a line
        {"search_programs", "results", "marker", {}},  // holds an error marker
        {"get_latest_comments", "latest_comments", "THING.", {"Unknown Thing"}},
        {"get_latest_comments", "latest_comments", "%", {}},
        {"get_latest_updates", "latest_updates", "app", {"Demo App"}},
        {"get_latest_urls", "latest_urls", "TOOL", {"Demo Tool"}},
        {"get_pending_programs", "programs_missing_url", "odd", {}},
        {"get_pending_programs", "programs_missing_url", "tool", {"Demo Tool"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.filter);
        // Order 1 fixes the expected sequence, which is the newest-first order from the first
        // test.
        const std::string reply = List(c.mode, c.filter, "1");
        ExpectScreenedOk(reply);
        EXPECT_EQ(Column(reply, c.section), c.names);
    }
}

TEST_F(ListsExchange, EveryLineHasItsFieldsAndNoUsersTextReadsAsAMarkerOrAHeader) {
    // Free texts full of what could break a line, posted through the
    // service itself.
    const std::string nasty = "a|b\r\n[c] error: d; Server Error; <b>warning</b>: e";
    // The same text goes into every field of a note posted by the asker, including the user name
    // and both URLs. The lists read afterwards must carry it defused in every field.
    ASSERT_EQ(Ask(kAsker, {{"username", nasty},
                           {"mode", "community_post_note"},
                           {"program_name", "Demo App"},
                           {"exe_filename", "scanfix_app.exe"},
                           {"comment", nasty},
                           {"tags", nasty},
                           {"product_url", nasty},
                           {"download_url", nasty}}),
              "[reply]\r\nok");
    const struct {
        std::string mode, section;
        size_t fields;
    } lists[] = {{"search_programs", "results", 6},
                 {"get_latest_comments", "latest_comments", 6},
                 {"get_latest_updates", "latest_updates", 6},
                 {"get_latest_urls", "latest_urls", 8},
                 {"get_pending_programs", "programs_missing_url", 5}};
    for (const auto& list : lists) {
        // All three orders are checked, because each builds its rows by its own path and any one
        // could let a separator through.
        for (const std::string order : {"0", "1", "2"}) {
            SCOPED_TRACE(list.mode + " " + order);
            const std::string reply = List(list.mode, "", order);
            ExpectScreenedOk(reply);
            const auto records = Records(reply, list.section);
            EXPECT_FALSE(records.empty());
            for (const auto& record : records) {
                // A "|" left in any field would raise the count; a CR LF left in would split a
                // record and lower it.
                EXPECT_EQ(record.size(), list.fields) << ::testing::PrintToString(record);
            }
        }
    }
    const auto comments = Records(List("get_latest_comments", "", "1"), "latest_comments");
    ASSERT_FALSE(comments.empty());
    // The test expects the posted note first under order 1. Its text has "|" as "/", the CR LF as
    // two spaces, "error:" and "warning</b>:" ending in " -", and "Server Error" joined by a
    // hyphen.
    EXPECT_EQ(comments[0][3], "a/b  [c] error - d; Server-Error; <b>warning</b> - e");
    const auto urls = Records(List("get_latest_urls", "", "1"), "latest_urls");
    ASSERT_FALSE(urls.empty());
    // Fields 3 and 4 of latest_urls are the product and download URLs. They were posted as the
    // same text and must be defused the same way.
    EXPECT_EQ(urls[0][3], comments[0][3]);
    EXPECT_EQ(urls[0][4], comments[0][3]);
}

// Each faulty request gets a bare error line with no section header. The moderator sends them, so
// the merge cases fail on their fields, not on rights.
TEST_F(ListsExchange, FaultyRequestsGetAnErrorLine) {
    const struct {
        TextFields fields;
        std::string reply;
    } cases[] = {
        {{{"mode", "search_programs"}, {"order", "0"}}, "error: missing field filter"},
        {{{"mode", "get_latest_urls"}, {"filter", ""}}, "error: missing field order"},
        {{{"mode", "get_latest_comments"}, {"filter", ""}, {"order", "3"}},
         "error: the field order must be 0, 1 or 2"},
        {{{"mode", "get_latest_updates"}, {"filter", ""}, {"order", "10"}},
         "error: the field order must be 0, 1 or 2"},
        {{{"mode", "get_latest_updates"}, {"filter", ""}, {"order", std::string(17, '0')}},
         "error: the field order is longer than 16 bytes"},
        {{{"mode", "get_pending_programs"}, {"filter", std::string(1025, 'x')}, {"order", "0"}},
         "error: the field filter is longer than 1024 bytes"},
        {{{"mode", "get_hippo_right"}, {"filter", ""}}, "error: missing field search_all"},
        {{{"mode", "get_hippo_left"}, {"filter", ""}, {"search_all", "x"}},
         "error: the field search_all must be 0 or 1"},
        {{{"hippo_id", "app-1"}, {"mode", "merge_hippo"}}, "error: missing field torvik_id"},
        {{{"hippo_id", "app-1"}, {"torvik_id", "1 OR 1=1"}, {"mode", "merge_hippo"}},
         "error: the field torvik_id is not a program's number"},
    };
    // The length limits are checked before the values: seventeen zeros report the length of order,
    // while "10" reports its value.
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(kModerator, c.fields), c.reply);
    }
}

TEST_F(ListsExchange, OnlyAModeratorMergesAndTheDetailsThenShowTheDownloadSite) {
    // The program name is asked for in lower case, so the expected URL and version after the merge
    // also show that the lookup ignores case.
    const auto details = [&] {
        const std::string reply = Ask(kAsker, {{"mode", "community_get_notes"},
                                               {"program_name", "demo app"},
                                               {"exe_filename", "scanfix_app.exe"}});
        return std::pair(U(IniSectionValue(L"filehippo_url", TextToLines(W(reply)))),
                         U(IniSectionValue(L"filehippo_version", TextToLines(W(reply)))));
    };
    // With search_all 0, both lists keep only what has not been merged. The left list is narrowed
    // to the two demo programs.
    const auto unmerged = [&] {
        return std::pair(Column(Staff("get_hippo_right", "", "0"), "hippo_right"),
                         Column(Staff("get_hippo_left", "demo", "0"), "hippo_left", 1));
    };
    const auto before = unmerged();
    EXPECT_THAT(before.first, ElementsAre("app-1", "tool_2", "x.3"));
    EXPECT_THAT(before.second, ElementsAre("Demo App", "Demo Tool"));

    for (const std::string& who : {kAsker, kHelper}) {
        EXPECT_EQ(Merge(who, "app-1", "1"), "error: only moderators may merge programs");
    }
    EXPECT_EQ(Merge(kModerator, "nope", "1"),
              "error: the download site's list has no entry of that id");
    EXPECT_EQ(Merge(kModerator, "app-1", "99"),
              "error: the catalogue has no program of that number");
    // None of the refused merges may change the lists or the details.
    EXPECT_EQ(unmerged(), before);
    EXPECT_EQ(details(), std::pair(std::string(), std::string()));

    // The padded id is trimmed before the lookup, so " app-1 " merges the same entry.
    const std::string merged = Merge(kModerator, " app-1 ", "1");
    EXPECT_EQ(merged, "ok") << "the program trims and lower-cases the reply and wants \"ok\"";
    ExpectScreenedOk(merged);
    EXPECT_EQ(details(), std::pair(std::string("https://site.example/app"), std::string("2.0")));
    EXPECT_THAT(unmerged().first, ElementsAre("tool_2", "x.3"));
    EXPECT_THAT(unmerged().second, ElementsAre("Demo Tool"));
    EXPECT_THAT(Column(Staff("get_hippo_right", "", "1"), "hippo_right"),
                ElementsAre("app-1", "tool_2", "x.3"));

    // A second merge of the program replaces its link: the first entry is
    // free again.
    EXPECT_EQ(Merge(kModerator, "tool_2", "1"), "ok");
    // The program now shows the tool entry's URL and version, and app-1 returns to the unmerged
    // list.
    EXPECT_EQ(details(), std::pair(std::string("https://site.example/tool"), std::string("10.1")));
    EXPECT_THAT(unmerged().first, ElementsAre("app-1", "x.3"));
}

// The program's own request builders and row reader, as the community
// pages use them, against the real service.
TEST_F(ListsExchange, TheProgramsOwnQueriesFillTheirColumns) {
    HttplibTransport transport(running->Port());
    const std::wstring url =
        L"http://127.0.0.1:" + std::to_wstring(running->Port()) + L"/VersionChecker.aspx";
    // The program's own request and row reader are used, so this checks the field order of the
    // real wire format against the columns the program fills.
    const auto rows = [&](const std::string& installation, CommunityList list,
                          const CommunityListQuery& query) {
        const ServiceReply reply = transport.Post(
            url, CommunityListRequest(L"67", W(installation) + L"#Windows#10#0#1", list, query));
        return CommunityListRows(list, reply.lines);
    };
    using Rows = std::vector<std::vector<std::wstring>>;

    // Program name, Filename, Version, Popularity, Last updated, URL
    EXPECT_EQ(rows(kAsker, CommunityList::OnlineSearch, {L"  DEMO ", 0, false}),
              (Rows{{L"Demo App", L"scanfix_app.exe", L"1.3.0 build:0", L"3",
                     L"2026-12-01 10:00:00", L"https://example.org/app"},
                    {L"Demo Tool", L"scanfix_tool.exe", L"10.0.3 build:0", L"1",
                     L"2026-12-03 10:00:00", L"https://example.org/tool"}}));
    // Program name, Executable, Version, URL, Submission Date, Popularity
    EXPECT_EQ(rows(kAsker, CommunityList::LatestUpdates, {L"tool", 1, false}),
              (Rows{{L"Demo Tool", L"scanfix_tool.exe", L"10.1.0 build:0",
                     L"https://example.org/tool", L"2026-12-07 10:00:00", L"1"}}));
    // Program name, Executable, Version, Status, Popularity
    EXPECT_EQ(
        rows(kAsker, CommunityList::MissingUrls, {L"thing", 0, false}),
        (Rows{{L"Unknown Thing", L"thing.exe", L"3.1.0 build:0", L"not in the catalogue", L"2"}}));
    // ID, Program name, exe_filename, last_version, input_date, updated_dt, Popularity
    const Rows catalogue = rows(kModerator, CommunityList::Catalogue, {L"demo app", 0, false});
    // Exactly one unmerged program matches "demo app". Its field 0 is the catalogue number that
    // the merge request below sends.
    ASSERT_EQ(catalogue.size(), 1u);
    EXPECT_EQ(catalogue[0][1], L"Demo App");

    const ServiceReply merged =
        transport.Post(url, MergeHippoRequest(L"67", W(kModerator) + L"#Windows#10#0#1", L"app-1",
                                              catalogue[0][0]));
    // The reply lines are joined back into one text, and MergeAccepted decides on that.
    EXPECT_TRUE(MergeAccepted(JoinLines(merged.lines)));
    EXPECT_TRUE(rows(kModerator, CommunityList::Catalogue, {L"demo app", 0, false}).empty())
        << "merged, it leaves the list of programs still to merge";
}

} // namespace
} // namespace torvik::server
