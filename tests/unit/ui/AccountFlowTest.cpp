/*
 * Tests AccountFlow, which answers the account panel's buttons: it reads and trims boxes from an
 * AccountView, posts a form through ServiceAccess, reads a one-section reply and then updates the
 * account name, the boxes, the saved settings and the messages shown. ScriptedTransport records
 * each form and answers with queued lines, FakeAccountView holds the boxes, the account name and
 * whether the panel is shown or the settings were saved, and FakeDialogs records messages and
 * answers questions. Tests needing a fresh view, transport or other build and header values build
 * their own flow inside the loop.
 */
#include <gtest/gtest.h>

#include "fakes/FakeAccountView.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScriptedTransport.h"
#include "ui/AccountFlow.h"

namespace torvik {
namespace {

using Box = AccountView::Box;
using Page = AccountView::Page;
using testing::FakeAccountView;
using Lines = std::vector<std::wstring>;

struct AccountFlowTest : ::testing::Test {
    // The fields of the one request sent, as name=value.
    std::vector<std::wstring> SentFields() {
        // Exactly one request must have gone out; its fields come back in the order sent.
        EXPECT_EQ(transport.forms.size(), 1u);
        std::vector<std::wstring> fields;
        for (const auto& field : transport.forms.at(0).TextFields()) {
            fields.push_back(field.name + L"=" + field.value);
        }
        return fields;
    }
    // Queues the lines the transport answers the next request with.
    void Reply(const Lines& lines) { transport.answers.push_back(lines); }

    std::wstring url = L"http://127.0.0.1:1245/VersionChecker.aspx";
    testing::ScriptedTransport transport;
    testing::FakeDialogs dialogs;
    FakeAccountView view;
    // Declared after the transport, dialogs and view it refers to, so those are constructed first;
    // the URL is read through a lambda at each send, so a test may change url later. Build and
    // header go out as "77" and "hdr".
    AccountFlow flow{
        ServiceAccess{
            transport, [this] { return url; }, L"77", [] { return std::wstring(L"hdr"); }, {}},
        dialogs, 0, view};
};

TEST_F(AccountFlowTest, OpeningThePanelFillsItsBoxesAndPicksThePage) {
    const struct {
        std::wstring shown;
        Page page;
        Box focus;
    } cases[] = {
        {L"alice", Page::Login, Box::LoginName},
        {L"anonymouse", Page::Register, Box::RegisterName},
        {L"", Page::Register, Box::RegisterName},
    };
    // The account fills every name box except RegisterName, and the registration and password
    // boxes are cleared. A shown name of alice opens the Login page with its name box focused;
    // anonymouse or an empty shown name opens the Register page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        view.account = L"alice";
        view.shown = c.shown;
        view.boxes = {{Box::RegisterName, L"x"},
                      {Box::RegisterPassword, L"x"},
                      {Box::LoginPassword, L"x"},
                      {Box::NewPassword, L"x"}};
        flow.bMyAccountClick();
        EXPECT_EQ(view.page, c.page);
        EXPECT_EQ(view.focus, c.focus);
        EXPECT_EQ(view.boxes, (std::map<Box, std::wstring>{{Box::RegisterName, L""},
                                                           {Box::RegisterPassword, L""},
                                                           {Box::LoginName, L"alice"},
                                                           {Box::LoginPassword, L""},
                                                           {Box::ExistingName, L"alice"},
                                                           {Box::NewName, L"alice"},
                                                           {Box::PasswordPageName, L"alice"},
                                                           {Box::NewPassword, L""}}));
    }
}

TEST_F(AccountFlowTest, LoginSendsTheTrimmedBoxesAndReadsTwoFields) {
    view.boxes[Box::LoginName] = L"  alice ";
    view.boxes[Box::LoginPassword] = L" s3cret  ";
    // The value holds status and name separated by '|'; each part is trimmed, so the account
    // becomes "Alice" with its case kept.
    Reply({L"[login]", L"login ok | Alice"});
    flow.bLoginClick();
    // Field order is build, header, mode, then the mode's own fields.
    EXPECT_EQ(SentFields(), (std::vector<std::wstring>{L"build=77", L"header=hdr", L"mode=login",
                                                       L"username=alice", L"password=s3cret"}));
    EXPECT_EQ(view.boxes[Box::LoginName], L"alice") << "trimmed in place";
    EXPECT_EQ(view.boxes[Box::LoginPassword], L"s3cret");
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_EQ(view.shown, L"Alice");
    EXPECT_EQ(dialogs.messages, Lines{L"Login ok"});
    EXPECT_FALSE(view.panelShown);
    // A successful login hides the panel and saves the settings once.
    EXPECT_EQ(view.saved, 1);
}

TEST_F(AccountFlowTest, RefusedOrOddRepliesChangeNothing) {
    const std::wstring taken =
        L"Username is already taken, and the password did not match. Login failed.\r\n"
        L"Please select another username.\r\n"
        L"If the account belongs to you, please supply the correct password";
    const struct {
        bool login;
        std::wstring value;
        Lines messages;
    } cases[] = {
        {true, L"login failed", {L"Login failed"}},
        {true, L"login ok|alice|x", {L"Invalid server reply: login ok|alice|x"}},
        {true, L"", {L"Invalid server reply: "}},
        {false, L"registration failed|bob", {taken}},
        {false, L"registration ok", {L"Invalid server reply: registration ok"}},
        // Two fields but neither status: nothing happens, nothing is shown.
        {false, L"pending|bob", {}},
    };
    // Each case starts from a fresh view whose account is "old" and whose panel is shown, so any
    // change would show. Besides the one-field "login failed", a value needs exactly two '|'
    // fields: three fields or a single other field give "Invalid server reply", and two fields
    // with an unknown status do nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        testing::FakeDialogs caseDialogs;
        FakeAccountView caseView;
        testing::ScriptedTransport caseTransport;
        caseTransport.answers.push_back(Lines{c.login ? L"[login]" : L"[register]", c.value});
        AccountFlow caseFlow{
            ServiceAccess{
                caseTransport, [this] { return url; }, L"1", [] { return std::wstring(L"h"); }, {}},
            caseDialogs, 0, caseView};
        c.login ? caseFlow.bLoginClick() : caseFlow.bRegisterClick();
        EXPECT_EQ(caseDialogs.messages, c.messages);
        EXPECT_EQ(caseView.account, L"old");
        EXPECT_TRUE(caseView.panelShown);
        EXPECT_EQ(caseView.saved, 0);
    }
}

TEST_F(AccountFlowTest, RegistrationOrTheLoginItFallsBackToTakesTheAccountSilently) {
    // A register request accepts either status, takes the returned name, hides the panel and
    // saves, with no message; the form's third field is mode=register.
    for (const std::wstring value : {L"registration ok|Bob", L"login ok|Bob"}) {
        SCOPED_TRACE(value);
        FakeAccountView caseView;
        testing::FakeDialogs caseDialogs;
        testing::ScriptedTransport caseTransport;
        caseTransport.answers.push_back(Lines{L"[register]", value});
        AccountFlow caseFlow{
            ServiceAccess{
                caseTransport, [this] { return url; }, L"1", [] { return std::wstring(L"h"); }, {}},
            caseDialogs, 0, caseView};
        caseView.boxes[Box::RegisterName] = L" Bob ";
        caseFlow.bRegisterClick();
        EXPECT_EQ(caseView.account, L"Bob");
        EXPECT_TRUE(caseDialogs.messages.empty());
        EXPECT_FALSE(caseView.panelShown);
        EXPECT_EQ(caseView.saved, 1);
        EXPECT_EQ(caseTransport.forms.at(0).TextFields().at(2).value, L"register");
    }
}

TEST_F(AccountFlowTest, AChangedPasswordIsNotSaved) {
    view.boxes[Box::NewPassword] = L" n3w ";
    Reply({L"[result]", L"password changed"});
    flow.bRegister_PasswordClick();
    EXPECT_EQ(SentFields(),
              (std::vector<std::wstring>{L"build=77", L"header=hdr", L"mode=set_password",
                                         L"username=old", L"password=n3w"}));
    // The new password box is cleared after sending, and the username sent is the account held,
    // "old".
    EXPECT_EQ(view.boxes[Box::NewPassword], L"");
    EXPECT_EQ(dialogs.messages, Lines{L"Password changed"});
    EXPECT_FALSE(view.panelShown);
    EXPECT_EQ(view.saved, 0) << "the settings hold no password";
}

TEST_F(AccountFlowTest, TheNewUserNameBecomesTheSavedAccountName) {
    view.boxes[Box::ExistingName] = L"old";
    view.boxes[Box::NewName] = L"  Alice  ";
    Reply({L"[result]", L"username changed"});
    // Returns true when the name changed; the new name is trimmed in its box before it is sent.
    EXPECT_TRUE(flow.bRegister_UsernameClick());
    EXPECT_EQ(view.boxes[Box::NewName], L"Alice");
    EXPECT_EQ(SentFields(),
              (std::vector<std::wstring>{L"build=77", L"header=hdr", L"mode=set_username",
                                         L"prev_username=old", L"new_username=Alice"}));
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_EQ(view.saved, 1);
    EXPECT_FALSE(view.panelShown);
    EXPECT_EQ(dialogs.messages, Lines{L"Username changed"});
}

// The previous name is the account name held now: not the panel's existing
// name, which is stale after a change from the contribution form and empty
// when the panel was never opened. After a change the panel shows the new
// name as the existing one.
TEST_F(AccountFlowTest, EachChangeSendsTheAccountNameHeldThenAsThePreviousName) {
    const struct {
        std::wstring existingBox, account, newName;
    } steps[] = {
        {L"", L"Posted As", L"Second"},  // never opened: an alias-only user
        {L"stale", L"Second", L"Third"}, // opened before an earlier change
        {L"Third", L"Third", L"Fourth"}, // as the last change left it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.newName);
        testing::ScriptedTransport stepTransport;
        stepTransport.answers.push_back(Lines{L"[result]", L"username changed"});
        FakeAccountView stepView;
        stepView.account = stepView.shown = step.account;
        stepView.boxes[Box::ExistingName] = step.existingBox;
        stepView.boxes[Box::PasswordPageName] = step.existingBox;
        stepView.boxes[Box::NewName] = step.newName;
        AccountFlow stepFlow{
            ServiceAccess{
                stepTransport, [this] { return url; }, L"1", [] { return std::wstring(L"h"); }, {}},
            dialogs, 0, stepView};
        EXPECT_TRUE(stepFlow.bRegister_UsernameClick());
        ASSERT_EQ(stepTransport.forms.size(), 1u);
        const auto& fields = stepTransport.forms[0].TextFields();
        // Field three is prev_username and field four new_username.
        EXPECT_EQ(fields.at(3).name + L"=" + fields.at(3).value, L"prev_username=" + step.account);
        EXPECT_EQ(fields.at(4).value, step.newName);
        EXPECT_EQ(stepView.account, step.newName);
        EXPECT_EQ(stepView.boxes[Box::ExistingName], step.newName);
        EXPECT_EQ(stepView.boxes[Box::PasswordPageName], step.newName);
    }
}

TEST_F(AccountFlowTest, ChangesWithoutUserIdOrValueOrRefusedSendOrChangeNothing) {
    const std::wstring noId =
        L"No user ID was Assigned. Please restart the program to get a new user ID";
    const struct {
        const wchar_t* what;
        bool password;
        std::wstring userId, value;
        Lines reply; // empty: nothing may be sent
        Lines messages;
    } cases[] = {
        {L"name refused",
         false,
         L"user_X",
         L"Bob",
         {L"[result]", L"set_username failed"},
         {L"Login failed"}},
        {L"name without user id", false, L"", L"Bob", {}, {noId}},
        {L"blank name", false, L"user_X", L"   ", {}, {}},
        {L"password refused",
         true,
         L"user_X",
         L"pw",
         {L"[result]", L"set_password failed"},
         {L"Login failed"}},
        {L"password without user id", true, L"", L"pw", {}, {noId}},
        {L"blank password", true, L"user_X", L" ", {}, {}},
    };
    // A missing user ID stops the request with a message, a blank value stops it silently, and a
    // refusal of either change is reported as "Login failed". No case changes the account, hides
    // the panel or saves, and the username click returns false in each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::FakeDialogs caseDialogs;
        FakeAccountView caseView;
        caseView.userId = c.userId;
        caseView.boxes[c.password ? Box::NewPassword : Box::NewName] = c.value;
        testing::ScriptedTransport caseTransport;
        // Cases that must send nothing queue no answer.
        if (!c.reply.empty()) {
            caseTransport.answers.push_back(c.reply);
        }
        AccountFlow caseFlow{
            ServiceAccess{
                caseTransport, [this] { return url; }, L"1", [] { return std::wstring(L"h"); }, {}},
            caseDialogs, 0, caseView};
        if (c.password) {
            caseFlow.bRegister_PasswordClick();
        } else {
            EXPECT_FALSE(caseFlow.bRegister_UsernameClick());
        }
        EXPECT_EQ(caseTransport.forms.size(), c.reply.empty() ? 0u : 1u);
        EXPECT_EQ(caseView.account, L"old");
        EXPECT_EQ(caseView.saved, 0);
        EXPECT_TRUE(caseView.panelShown);
        EXPECT_EQ(caseDialogs.messages, c.messages);
    }
}

TEST_F(AccountFlowTest, AnErrorReplyRaisesAndThePanelStays) {
    view.boxes[Box::LoginName] = L"alice";
    Reply({L"error: database is locked"});
    // A reply that is an error line rather than a section throws TorvikError, and the account,
    // panel and settings stay as they were.
    EXPECT_THROW(flow.bLoginClick(), TorvikError);
    EXPECT_EQ(view.account, L"old");
    EXPECT_TRUE(view.panelShown);
    EXPECT_EQ(view.saved, 0);
}

TEST_F(AccountFlowTest, APasswordGoesInClearToAnotherComputerOnlyWhenTheUserSaysSo) {
    const struct {
        std::wstring url;
        bool asks;
    } cases[] = {
        {L"http://127.0.0.1:1245/VersionChecker.aspx", false},
        {L"http://LOCALHOST/v.aspx", false},
        {L"https://www.example.org/versionchecker.aspx", false},
        {L"HTTPS://www.example.org:8443/v.aspx", false},
        {L"http://www.example.org/versionchecker.aspx", true},
        {L"www.example.org/versionchecker.aspx", true},
        {L"http://127.0.0.1.example.org/v.aspx", true},
        {L"", true},
    };
    for (const auto& c : cases) {
        const std::wstring question = PasswordInClearQuestion(c.url);
        EXPECT_EQ(!question.empty(), c.asks) << c.url;
        if (c.asks) {
            EXPECT_NE(question.find(c.url), std::wstring::npos) << question;
        }
    }

    // The flow's lambda reads url, so the next logins go to a plain http host.
    url = L"http://www.example.org/versionchecker.aspx";
    view.boxes[Box::LoginName] = L"alice";
    // Declining the question, captioned Login, sends no form; accepting it sends the login and
    // takes the returned name.
    dialogs.answers = {false};
    flow.bLoginClick();
    EXPECT_TRUE(transport.forms.empty()) << "Cancel sends nothing";
    EXPECT_EQ(dialogs.captions, Lines{L"Login"});
    dialogs.answers = {true};
    Reply({L"[login]", L"login ok|alice"});
    flow.bLoginClick();
    EXPECT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(view.account, L"alice");
}

} // namespace
} // namespace torvik
