// Login, registration and change of password against the real service on
// loopback, with requests as the program sends them: the exact replies,
// which installation each account is linked to afterwards, and the count of
// failed logins on a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>

#include "HttplibTransport.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

// The three installation ids are in the form the header field carries. Each test links accounts to
// them, and LinkedName reads back which account storage ties to each one.
const std::string kHome = "user_HOMEHOMEHOMEHOMEHOME01_2026-12-11 00:00:00.000";
const std::string kOther = "user_OTHEROTHEROTHEROTHER1_2026-12-11 00:00:00.000";
const std::string kThird = "user_THIRDTHIRDTHIRDTHIRD1_2026-12-11 00:00:00.000";

// Each reply is a bracketed section line, then CRLF, then the outcome. A success ends in "|" and
// the account's stored spelling of its name, which can differ from the name sent: sending "alice"
// returns "Alice".
const std::string kLoginFailed = "[login]\r\nlogin failed";
const std::string kRegistrationFailed = "[register]\r\nregistration failed";
std::string LoginOk(const std::string& name) {
    return "[login]\r\nlogin ok|" + name;
}
std::string Registered(const std::string& name) {
    return "[register]\r\nregistration ok|" + name;
}
std::string RegisterLoggedIn(const std::string& name) {
    return "[register]\r\nlogin ok|" + name;
}
const std::string kPasswordChanged = "[result]\r\npassword changed";
const std::string kNotLinked =
    "[result]\r\nset_password failed: the account is not linked to this installation";

// Each test gets fresh test storage and a fresh service. Passwords are hashed at the minimum cost
// so the many logins stay fast, and the service's clock is driven by now.
class LoginExchange : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceOptions options;
        options.passwordCost = PasswordCost::Minimum();
        // The clock reads the atomic now on each call, so a test's "now += 300" is seen by the
        // service's threads at once. The time point counts whole seconds from the steady clock's
        // epoch.
        options.clock = [this] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(now.load()));
        };
        // running is declared after storage, so it is destroyed first: the service stops before
        // the storage it was given goes away.
        running = std::make_unique<RunningService>(*storage, options);
    }
    // Sends one request with the fields the program fills for these modes, from the given
    // installation, and returns the whole reply body.
    std::string Ask(const std::string& installation, const std::string& mode,
                    const std::string& name, const std::string& password) {
        return AskService(running->Port(), installation,
                          {{"mode", mode}, {"username", name}, {"password", password}});
    }
    // "(none)" stands for no linked account, so it compares directly with the linked column of the
    // step tables.
    std::string LinkedName(const std::string& installation) const {
        const auto account = storage->FindAccountOf(installation);
        return account ? account->name : "(none)";
    }

    // Seconds on the service's clock. It is atomic because the service reads it from its own
    // threads while the test moves it.
    std::atomic<int64_t> now{1000};
    std::unique_ptr<Storage> storage = TestStorage();
    std::unique_ptr<RunningService> running;
};

TEST_F(LoginExchange, AccountsAreRegisteredLoggedIntoAndRelinkedByTheirPasswordOnly) {
    // The name and the password both hold a quote and an SQL comment marker. The steps expect them
    // to be stored, echoed and matched as plain text.
    const std::string sql = "x'); DROP TABLE accounts; --";
    const struct {
        std::string installation, mode, name, password, reply, linked;
    } steps[] = {
        {kHome, "register", "Alice", "s3cret pass", Registered("Alice"), "Alice"},
        {kOther, "register", "ALICE", "wrong", kRegistrationFailed, "(none)"},
        {kOther, "register", "alice", "s3cret pass", RegisterLoggedIn("Alice"), "Alice"},
        {kThird, "login", "alice", "s3cret pass ", kLoginFailed, "(none)"}, // as sent
        {kThird, "login", "aLiCe", "s3cret pass", LoginOk("Alice"), "Alice"},
        {kThird, "login", "  Alice\t", "s3cret pass", LoginOk("Alice"), "Alice"},
        {kThird, "register", sql, sql, Registered(sql), sql}, // moves kThird to the new account
        {kThird, "login", sql, sql, LoginOk(sql), sql},
        {kThird, "login", "Alice", "s3cret pass", LoginOk("Alice"), "Alice"},
        {kHome, "login", "Alice", "", kLoginFailed, "Alice"},
        {kHome, "login", "Alice", std::string(201, 'p'), kLoginFailed, "Alice"},
        {kHome, "register", "Bob", "",
         "[register]\r\nregistration failed: the password must be "
         "1 to 200 bytes long",
         "Alice"},
        {kHome, "register", "a|b", "pw",
         "[register]\r\nregistration failed: the new user name holds a vertical bar or a control "
         "character",
         "Alice"},
        {kHome, "register", "Ann failed", "pw",
         "[register]\r\nregistration failed: the program cannot show a user name that holds "
         "\"failed\" or an error marker",
         "Alice"},
        {kHome, "register", "error: x", "pw",
         "[register]\r\nregistration failed: the program cannot show a user name that holds "
         "\"failed\" or an error marker",
         "Alice"},
        {kHome, "register", std::string(100, 'b'), std::string(200, 'p'),
         Registered(std::string(100, 'b')), std::string(100, 'b')},
    };
    // The steps depend on order: the third step logs in only because the first one registered the
    // name, and each linked column is read right after its own step.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mode + " " + s.name + " / " + s.password);
        EXPECT_EQ(Ask(s.installation, s.mode, s.name, s.password), s.reply);
        EXPECT_EQ(LinkedName(s.installation), s.linked);
    }
    // The lowercase lookup finds the account registered as "Alice", matching the steps where
    // logins in any case and with surrounding blanks succeed.
    EXPECT_TRUE(storage->FindAccount("alice"));
}

TEST_F(LoginExchange, AnAliasOnlyAccountIsNeverLoggedIntoAndGetsItsPasswordAtHome) {
    // This makes an account that has a name but no password, via set_username with an empty
    // previous name. It is an ASSERT because none of the steps below mean anything without that
    // account.
    ASSERT_EQ(AskService(running->Port(), kHome,
                         {{"mode", "set_username"}, {"prev_username", ""}, {"new_username", "Al"}}),
              "[result]\r\nusername changed");
    // Login fails with any password, even an empty one. Registering the name from another
    // installation fails, but from the linked one it sets the password and keeps the stored
    // spelling "Al" although "AL" was sent.
    const struct {
        std::string installation, mode, name, password, reply;
    } steps[] = {
        {kOther, "login", "Al", "", kLoginFailed},
        {kOther, "login", "Al", "anything", kLoginFailed},
        {kHome, "login", "Al", "anything", kLoginFailed},
        {kOther, "register", "Al", "theirs", kRegistrationFailed},
        {kHome, "register", "AL", "mine", Registered("Al")},
        {kOther, "login", "al", "theirs", kLoginFailed},
        {kOther, "login", "al", "mine", LoginOk("Al")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.installation + " " + s.mode + " " + s.password);
        EXPECT_EQ(Ask(s.installation, s.mode, s.name, s.password), s.reply);
    }
}

// Every round starts at a whole hundred seconds: 1000 for the first name and 2600 for the second.
// Each name's counts are judged on their own.
TEST_F(LoginExchange, AWrongPasswordAndAnUnknownNameReadTheSameAndAreCountedAlike) {
    ASSERT_EQ(Ask(kHome, "register", "Alice", "right"), Registered("Alice"));
    // Both names run the same sequence, so an unknown name is blocked exactly like a wrong
    // password. The expected replies differ only where an existing account changes the outcome of
    // a register.
    for (const std::string name : {"Alice", "Nobody"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Ask(kOther, "login", name, "wrong"), kLoginFailed);
        }
        // 300 seconds after the five failures, the right password is still refused.
        now += 300;
        // Blocked: even the right password fails, without a check.
        EXPECT_EQ(Ask(kOther, "login", name, "right"), kLoginFailed);
        // Registering an existing name always fails. For an unknown name, registering works even
        // while its logins are blocked, and it links kOther to the new account.
        EXPECT_EQ(Ask(kOther, "register", name, "right"),
                  name == "Alice" ? kRegistrationFailed : Registered(name));
        EXPECT_EQ(LinkedName(kOther), name == "Alice" ? "(none)" : name);
        // This is 599 seconds after the first failure. In round one, the failures fall at 1000,
        // the login is still refused at 1599 and allowed at 1600, so the window runs 600 seconds
        // from the first failure.
        now += 299;
        EXPECT_EQ(Ask(kOther, "login", name, "right"), kLoginFailed) << "599 s after the first";
        now += 1;
        EXPECT_EQ(Ask(kOther, "login", name, "right"), LoginOk(name)) << "the window passed";
        // The success forgot the failures: four more do not block.
        for (int i = 0; i < 4; ++i) {
            // These come from kThird, not kOther. Four failures after a success stay below the
            // five that block.
            EXPECT_EQ(Ask(kThird, "login", name, "wrong"), kLoginFailed);
        }
        EXPECT_EQ(Ask(kThird, "login", name, "right"), LoginOk(name));
        // Moving the clock past every window before the next round means the second name starts
        // without any earlier failures of its own.
        now += 1000;
    }
    // By now the second name has five failures of its own. The first name still logs in, so
    // failures are counted per name.
    EXPECT_EQ(Ask(kThird, "login", "Alice", "right"), LoginOk("Alice"))
        << "other names' failures do not count";
}

TEST_F(LoginExchange, OnlyALinkedInstallationSetsThePassword) {
    ASSERT_EQ(Ask(kHome, "register", "Alice", "old"), Registered("Alice"));
    // An unlinked installation gets the same "not linked" reply for a real name and for an unknown
    // one. The length rule is checked on the linked installation, the name is matched regardless
    // of case, and an empty name counts as not linked.
    const struct {
        std::string installation, name, password, reply;
    } steps[] = {
        {kOther, "Alice", "stolen", kNotLinked},
        {kOther, "Nobody", "stolen", kNotLinked},
        {kHome, "alice", "",
         "[result]\r\nset_password failed: the password must be 1 to 200 "
         "bytes long"},
        {kHome, "", "new", kNotLinked},
        {kHome, "ALICE", "new|pass'--", kPasswordChanged},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.installation + " " + s.name + " " + s.password);
        EXPECT_EQ(Ask(s.installation, "set_password", s.name, s.password), s.reply);
    }
    // After the change only the new password works, including its bar, quote and dashes. That
    // login also links kOther, which lets the set_password after it succeed there.
    EXPECT_EQ(Ask(kOther, "login", "Alice", "stolen"), kLoginFailed);
    EXPECT_EQ(Ask(kOther, "login", "Alice", "old"), kLoginFailed);
    EXPECT_EQ(Ask(kOther, "login", "Alice", "new|pass'--"), LoginOk("Alice"));
    EXPECT_EQ(Ask(kOther, "set_password", "Alice", "newer"), kPasswordChanged)
        << "a login links the installation";
}

TEST_F(LoginExchange, FaultyRequestsGetAnErrorLineAndRecordNothing) {
    // Each of the first six cases leaves out exactly one field, so the reply names that field. The
    // last three send an empty installation, which is refused before any account work starts.
    const struct {
        std::string installation;
        TextFields fields;
        std::string reply;
    } cases[] = {
        {kHome, {{"mode", "login"}, {"password", "p"}}, "error: missing field username"},
        {kHome, {{"mode", "login"}, {"username", "Al"}}, "error: missing field password"},
        {kHome, {{"mode", "register"}, {"password", "p"}}, "error: missing field username"},
        {kHome, {{"mode", "register"}, {"username", "Al"}}, "error: missing field password"},
        {kHome, {{"mode", "set_password"}, {"password", "p"}}, "error: missing field username"},
        {kHome, {{"mode", "set_password"}, {"username", "Al"}}, "error: missing field password"},
        {"",
         {{"mode", "register"}, {"username", "Al"}, {"password", "p"}},
         "error: the header field holds no user id"},
        {"",
         {{"mode", "login"}, {"username", "Al"}, {"password", "p"}},
         "error: the header field holds no user id"},
        {"",
         {{"mode", "set_password"}, {"username", "Al"}, {"password", "p"}},
         "error: the header field holds no user id"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AskService(running->Port(), c.installation, c.fields), c.reply);
    }
    // One name is used in every case, so checking that name alone shows no request stored
    // anything.
    EXPECT_EQ(storage->FindAccount("Al"), std::nullopt);
}

} // namespace
} // namespace torvik::server
