// The program's change of user name against the real service on loopback:
// what the service replies, what the user is shown, and which name the
// installation's account has afterwards.
#include <gtest/gtest.h>

#include "HttplibTransport.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "fakes/FakeAccountView.h"
#include "fakes/FakePlatform.h"
#include "server/SqlStorage.h"
#include "ui/AccountFlow.h"

namespace torvik::server {
namespace {

const std::string kNew = "user_NEWNEWNEWNEWNEWNEW001_2026-12-11 00:00:00.000";
const std::string kTaker = "user_TAKERTAKERTAKER00001_2026-12-11 00:00:00.000"; // has "Taken"

// The service's transport, keeping the last reply's text.
class RecordingTransport : public HttplibTransport {
public:
    using HttplibTransport::HttplibTransport;
    // The reply is passed on unchanged, so the flow behaves as with the plain transport; each Post
    // overwrites text, so only the most recent reply is kept.
    ServiceReply Post(const std::wstring& url, const MultipartFields& form) override {
        ServiceReply reply = HttplibTransport::Post(url, form);
        text = StringToUtf8(JoinLines(reply.lines));
        return reply;
    }
    // Joined reply lines, compared in the tests with kChanged, whose lines are separated by
    // "\r\n"; empty while no request has been posted.
    std::string text;
};

// Each test gets its own storage from TestStorage(), in which the account "Taken" is linked to
// kTaker before the service starts on it, so the steps of one test see each other's changes but no
// other test's.
class AccountExchange : public ::testing::Test {
protected:
    void SetUp() override {
        storage->AddAccount({.name = "Taken", .moderator = false, .installation = kTaker});
        running = std::make_unique<RunningService>(*storage);
    }
    // The reply to "Change username" sent as the program sends it from an
    // installation whose account name is previous, and the message the
    // user then sees.
    std::pair<std::string, std::string> ChangeName(const std::string& installation,
                                                   const std::string& previous,
                                                   const std::string& name) {
        // A new transport for each call, so transport.text holds this change's reply only, and is
        // empty when the flow sent nothing.
        RecordingTransport transport(running->Port());
        const ServiceAccess service{transport,
                                    [] { return std::wstring(kServiceUrl); },
                                    L"67",
                                    [&] { return HeaderOf(installation); },
                                    {}};
        torvik::testing::FakeDialogs dialogs;
        torvik::testing::FakeAccountView panel;
        // previous is both the panel's account and its shown name, and the service checks it
        // against this installation's account (see the step with "Taken").
        panel.account = panel.shown = Utf8ToString(previous);
        panel.boxes[AccountView::Box::NewName] = Utf8ToString(name);
        AccountFlow(service, dialogs, 0, panel).bRegister_UsernameClick();
        // An empty message when the flow showed no dialog.
        return {transport.text,
                dialogs.messages.empty() ? "" : StringToUtf8(dialogs.messages.back())};
    }
    std::string LinkedName(const std::string& installation) const {
        const auto account = storage->FindAccountOf(installation);
        // "(none)" when no account is linked to the installation, as for kNew before its first
        // accepted change.
        return account ? account->name : "(none)";
    }

    std::unique_ptr<Storage> storage = TestStorage();
    std::unique_ptr<RunningService> running;
};

const std::string kChanged = "[result]\r\nusername changed";
std::string Failed(const std::string& reason) {
    return "[result]\r\nset_username failed: " + reason;
}
// A name that reads like the client's own error line; the service accepts it as typed but its
// reply never contains it.
const std::string kMarked = "error: <b>Warning</b>: HTTP Error";

TEST_F(AccountExchange, TheLinkedAccountTakesTheNewNameUnlessItIsRefused) {
    // The steps share one storage and run in order: from the fourth step on, kNew's account is
    // "ALICE SMITH", so each refused step must leave exactly that name. Trimming shows in step one
    // ("  Alice  " becomes "Alice"), and case is ignored both in the previous name ("alice"
    // matches "Alice") and in names that belong to another account ("taken" against "Taken"). 100
    // bytes are accepted, 101 are refused. The last step's name matches kMarked regardless of case
    // and is refused, and the reply quotes it with its characters altered, not as typed.
    const struct {
        std::string installation, previous, name, reply, message, linked;
    } steps[] = {
        {kNew, "", "  Alice  ", kChanged, "Username changed", "Alice"},
        {kNew, "alice", "Alice Smith", kChanged, "Username changed", "Alice Smith"},
        {kNew, "", "ALICE SMITH", kChanged, "Username changed", "ALICE SMITH"},
        {kNew, "", "taken", Failed("the user name \"taken\" belongs to another account"),
         "Login failed", "ALICE SMITH"},
        {kNew, "Taken", "Carol",
         Failed("the previous user name is not the name of this installation's account"),
         "Login failed", "ALICE SMITH"},
        {kNew, "", std::string(101, 'n'), Failed("the new user name is longer than 100 bytes"),
         "Login failed", "ALICE SMITH"},
        {kNew, "", "a|b", Failed("the new user name holds a vertical bar or a control character"),
         "Login failed", "ALICE SMITH"},
        {kNew, "", std::string(100, 'n'), kChanged, "Username changed", std::string(100, 'n')},
        // Kept as typed, never echoed as it is: the client would take it for
        // a failure of the service.
        {kNew, "", kMarked, kChanged, "Username changed", kMarked},
        {kTaker, "", "ERROR: <b>warning</b>: http error",
         Failed("the user name \"ERROR - <b>warning</b> - http-error\" belongs to another account"),
         "Login failed", "Taken"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.previous + " -> " + s.name);
        const auto [reply, message] = ChangeName(s.installation, s.previous, s.name);
        EXPECT_EQ(reply, s.reply);
        EXPECT_EQ(message, s.message);
        EXPECT_EQ(LinkedName(s.installation), s.linked);
    }
}

// One window's changes in a row: a user known only by the alias of the
// notes (no account on the service), the panel opened once, then the name
// changed three times, from the panel and as the contribution form does.
// Each change is taken and the account follows.
TEST_F(AccountExchange, AnAliasOnlyUserChangesTheNameAgainAndAgainInOneRun) {
    // One transport, service and flow for all three changes, as one window keeps them.
    RecordingTransport transport(running->Port());
    const ServiceAccess service{transport,
                                [] { return std::wstring(kServiceUrl); },
                                L"67",
                                [] { return HeaderOf(kNew); },
                                {}};
    torvik::testing::FakeDialogs dialogs;
    torvik::testing::FakeAccountView panel;
    // "Posted As" is only a local alias: no account of that name exists on the service.
    panel.account = panel.shown = L"Posted As";
    AccountFlow flow(service, dialogs, 0, panel);
    flow.bMyAccountClick();
    for (const std::string name : {"Second Alias", "Third Alias", "Fourth Alias"}) {
        SCOPED_TRACE(name);
        panel.boxes[AccountView::Box::NewName] = Utf8ToString(name);
        EXPECT_TRUE(flow.bRegister_UsernameClick());
        EXPECT_EQ(transport.text, kChanged);
        EXPECT_EQ(dialogs.messages.back(), L"Username changed");
        EXPECT_EQ(LinkedName(kNew), name);
        // The panel's existing-name box takes each new name, so the next change is sent from the
        // name just set.
        EXPECT_EQ(panel.boxes[AccountView::Box::ExistingName], Utf8ToString(name));
    }
    EXPECT_EQ(storage->FindAccount("Posted As"), std::nullopt) << "no account of the old alias";
}

// Requests built by hand through AskService, without the flow: missing fields and an empty header
// give an "error:" line, a name of only white space fails, and only the last case links an
// account. There, " \t" and "\tAl \r\n" are trimmed to an empty previous name and "Al".
TEST_F(AccountExchange, FaultyRequestsGetAnErrorLineOrFailAndChangeNothing) {
    const struct {
        std::string installation;
        TextFields fields;
        std::string reply, linked;
    } cases[] = {
        {kNew,
         {{"mode", "set_username"}, {"new_username", "Al"}},
         "error: missing field prev_username",
         "(none)"},
        {kNew,
         {{"mode", "set_username"}, {"prev_username", ""}},
         "error: missing field new_username",
         "(none)"},
        {"",
         {{"mode", "set_username"}, {"prev_username", ""}, {"new_username", "Al"}},
         "error: the header field holds no user id",
         "(none)"},
        {kNew,
         {{"mode", "set_username"}, {"prev_username", ""}, {"new_username", " \r\n "}},
         Failed("the new user name is empty"),
         "(none)"},
        {kNew,
         {{"mode", "set_username"}, {"prev_username", " \t"}, {"new_username", "\tAl \r\n"}},
         kChanged,
         "Al"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AskService(running->Port(), c.installation, c.fields), c.reply);
        EXPECT_EQ(LinkedName(kNew), c.linked) << c.reply;
    }
}

// The program's registration, login and change of password against the
// service: what the user sees and which account name the window keeps.
TEST(AccountFlowExchange, RegisterLogInElsewhereAndChangeThePassword) {
    const auto storage = TestStorage();
    ServiceOptions options;
    // The lowest password cost the options offer, so that hashing for the registration and the
    // several logins stays cheap.
    options.passwordCost = PasswordCost::Minimum();
    RunningService running(*storage, options);
    // One installation's window: its panel, its messages, its requests.
    struct Window {
        // transport, dialogs and panel are declared before flow, so they are built before the flow
        // that refers to them; installation is captured by value because the parameter ends with
        // the constructor.
        Window(int port, const std::string& installation)
            : transport(port), flow(ServiceAccess{transport,
                                                  [] { return std::wstring(kServiceUrl); },
                                                  L"67",
                                                  [installation] { return HeaderOf(installation); },
                                                  {}},
                                    dialogs, 0, panel) {
            // Both windows start with no account name.
            panel.account = panel.shown = L"";
        }
        HttplibTransport transport;
        torvik::testing::FakeDialogs dialogs;
        torvik::testing::FakeAccountView panel;
        AccountFlow flow;
    };
    using Box = AccountView::Box;

    Window home(running.Port(), kNew);
    home.panel.boxes[Box::RegisterName] = L" Dora ";
    home.panel.boxes[Box::RegisterPassword] = L"first pass";
    // " Dora " is registered as "Dora", and a successful registration shows no message.
    home.flow.bRegisterClick();
    EXPECT_EQ(home.panel.account, L"Dora");
    EXPECT_TRUE(home.dialogs.messages.empty());

    Window other(running.Port(), kTaker);
    // The other installation logs in with "DORA" and a wrong password first; the login still finds
    // the account, and the panel takes the service's spelling.
    other.panel.boxes[Box::LoginName] = L"DORA";
    other.panel.boxes[Box::LoginPassword] = L"wrong pass";
    other.flow.bLoginClick();
    other.panel.boxes[Box::LoginPassword] = L"first pass";
    other.flow.bLoginClick();
    EXPECT_EQ(other.dialogs.messages, (std::vector<std::wstring>{L"Login failed", L"Login ok"}));
    EXPECT_EQ(other.panel.account, L"Dora") << "the account's own spelling";

    other.panel.boxes[Box::NewPassword] = L"second pass";
    // The password is changed from the other installation's window, yet it holds for the account,
    // so home's later login with the old one fails.
    other.flow.bRegister_PasswordClick();
    EXPECT_EQ(other.dialogs.messages.back(), L"Password changed");
    home.panel.boxes[Box::LoginName] = L"Dora";
    home.panel.boxes[Box::LoginPassword] = L"first pass";
    home.flow.bLoginClick();
    EXPECT_EQ(home.dialogs.messages.back(), L"Login failed") << "the old password is gone";
}

} // namespace
} // namespace torvik::server
