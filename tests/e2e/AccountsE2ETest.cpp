// The account against torvik-service: registration, a login from another
// installation with the wrong and then the right password, and the change
// of user name, each through the login panel as the user works it; and a
// user known only by an alias who changes it on the panel and then twice
// more from the contribution form in one run, every note arriving.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CheckE2EFixture.h"
#include "DetailsDriving.h"
#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/MainWindowIds.h"

namespace torvik::e2e {
namespace {

constexpr DWORD kReplyTimeoutMs = 20000;

std::string SettingsOf(const char* userId) {
    return std::string("[cbDisablePrivacyWarning.Checked]\r\n1\r\n[cbAutoCheck.Checked]\r\n0\r\n"
                       "[edUserName.Text]\r\n") +
           userId + "\r\n";
}

// ".." beside the account name: the login panel in front.
HWND OpenLoginPanel(HWND window) {
    ClickButton(ControlById(window, app::kIdAccount));
    return WaitForPanel(window, L"Login", kReplyTimeoutMs);
}

// Chooses a page in the list beside the pages, as a click would.
void ShowPage(HWND window, int row) {
    const HWND pages = ControlById(window, app::kIdLoginPages);
    ::SendMessageW(pages, LB_SETCURSEL, row, 0);
    ::SendMessageW(::GetParent(pages), WM_COMMAND, MAKEWPARAM(app::kIdLoginPages, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(pages));
}

// Answers OK to the next box of that caption; its text.
std::wstring AnswerBox(const UpdaterProcess& updater, const std::wstring& caption) {
    const HWND box = WaitForBox(updater.Id(), caption, kReplyTimeoutMs);
    if (box == nullptr) {
        return L"(no message)";
    }
    const std::wstring text = BoxText(box);
    PressOk(box);
    // The next step must not reach the window while the box's own loop runs.
    for (int i = 0; i < 100 && ::IsWindow(box); ++i) {
        ::Sleep(50);
    }
    return text;
}

// Presses the button and answers the message box it brings; its text.
std::wstring PressAndRead(const UpdaterProcess& updater, HWND window, int button) {
    ClickButton(ControlById(window, button));
    return AnswerBox(updater, L"");
}

std::wstring ShownAccount(HWND window) {
    return TextOf(ControlById(window, app::kIdUserName));
}

class AccountsE2E : public CheckE2EBase {};

TEST_F(AccountsE2E, RegisterThenLogInElsewhereThenRenameTheAccount) {
    {
        ASSERT_TRUE(
            WriteSettings(exe, SettingsOf("user_E2EACCOUNTSFIRST0001_2026-12-11 00:00:00.000")));
        UpdaterProcess first(exe, L"/local_url2");
        const HWND window = StartCheck(first);
        ASSERT_NE(window, nullptr);
        const HWND panel = OpenLoginPanel(window);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(::IsWindowVisible(ControlById(window, app::kIdRegisterName)))
            << "without an account the panel opens on its Register page";
        SetText(window, app::kIdRegisterName, L"  E2E Carol ");
        SetText(window, app::kIdRegisterPassword, L"correct horse");
        ClickButton(ControlById(window, app::kIdRegister));
        for (DWORD waited = 0; waited < kReplyTimeoutMs && ShownAccount(window) != L"E2E Carol";
             waited += 100) {
            ::Sleep(100);
        }
        EXPECT_EQ(ShownAccount(window), L"E2E Carol");
        EXPECT_FALSE(::IsWindowVisible(panel)) << "a registration closes the panel silently";
        wintest::SaveWindowShot(window, L"e2e_account_registered");
        EXPECT_EQ(first.Close(), 0u);
    }

    // Another installation logs into the account.
    ASSERT_TRUE(
        WriteSettings(exe, SettingsOf("user_E2EACCOUNTSOTHER0001_2026-12-11 00:00:00.000")));
    UpdaterProcess other(exe, L"/local_url2");
    const HWND window = StartCheck(other);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(OpenLoginPanel(window), nullptr);
    ShowPage(window, 1);
    ASSERT_TRUE(::IsWindowVisible(ControlById(window, app::kIdLoginName)));
    SetText(window, app::kIdLoginName, L"e2e carol");
    SetText(window, app::kIdLoginPassword, L"wrong horse");
    EXPECT_EQ(PressAndRead(other, window, app::kIdLogin), L"Login failed");
    EXPECT_EQ(ShownAccount(window), L"");
    SetText(window, app::kIdLoginPassword, L"correct horse");
    EXPECT_EQ(PressAndRead(other, window, app::kIdLogin), L"Login ok");
    EXPECT_EQ(ShownAccount(window), L"E2E Carol") << "the account's own spelling";

    // The panel opens on the Login page now; the name changes on its page.
    ASSERT_NE(OpenLoginPanel(window), nullptr);
    EXPECT_TRUE(::IsWindowVisible(ControlById(window, app::kIdLoginName)));
    ShowPage(window, 2);
    EXPECT_EQ(TextOf(ControlById(window, app::kIdExistingName)), L"E2E Carol");
    SetText(window, app::kIdNewName, L"E2E Caroline");
    EXPECT_EQ(PressAndRead(other, window, app::kIdChangeUsername), L"Username changed");
    EXPECT_EQ(ShownAccount(window), L"E2E Caroline");
    EXPECT_EQ(other.Close(), 0u);

    // The new name is the one kept in the settings.
    UpdaterProcess again(exe, L"/local_url2");
    const HWND restarted = StartCheck(again);
    ASSERT_NE(restarted, nullptr);
    for (DWORD waited = 0; waited < 5000 && ShownAccount(restarted).empty(); waited += 100) {
        ::Sleep(100);
    }
    EXPECT_EQ(ShownAccount(restarted), L"E2E Caroline");
    EXPECT_EQ(again.Close(), 0u);
}

// A user who only ever posted under an alias has no account on the service.
// The alias changes on the panel (an account is made for it), then twice
// from the contribution form in the same run: each change goes through and
// each note arrives, under its alias.
TEST_F(AccountsE2E, AnAliasChangesOnThePanelAndTwiceFromTheFormAndEveryNoteArrives) {
    ASSERT_TRUE(WriteSettings(exe, SettingsOf("user_E2EACCOUNTSALIAS0001_2026-12-11 00:00:00.000") +
                                       "[edUserName2.Text]\r\nE2E Alias One\r\n"));
    UpdaterProcess updater(exe, L"/local_url2 /autorun");
    const HWND window = StartCheck(updater);
    ASSERT_NE(window, nullptr);
    // The check has ended once its programs are listed (a moderator's
    // approval in another group may have changed one of their statuses).
    EXPECT_EQ(Statuses(window, false)[L"Torvik E2E Tool"], L"up to date");
    ASSERT_EQ(ShownAccount(window), L"E2E Alias One");

    ASSERT_NE(OpenLoginPanel(window), nullptr);
    ShowPage(window, 2);
    EXPECT_EQ(TextOf(ControlById(window, app::kIdExistingName)), L"E2E Alias One");
    SetText(window, app::kIdNewName, L"E2E Alias Two");
    EXPECT_EQ(PressAndRead(updater, window, app::kIdChangeUsername), L"Username changed");
    EXPECT_EQ(ShownAccount(window), L"E2E Alias Two");

    const struct {
        const wchar_t *from, *to, *comment;
    } posts[] = {
        {L"E2E Alias Two", L"E2E Alias Three", L"First note of the alias"},
        {L"E2E Alias Three", L"E2E Alias Four", L"Second note of the alias"},
    };
    ShowDetails(window, L"Torvik E2E Tool");
    for (const auto& post : posts) {
        SCOPED_TRACE(post.to);
        const HWND panel = OpenCommentPanel(window);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(TextOf(ControlById(window, app::kIdContributionAlias)), post.from);
        SetText(window, app::kIdContributionAlias, post.to);
        SetText(window, app::kIdContributionComment, post.comment);
        ClickButton(ControlById(window, app::kIdPostComment));
        EXPECT_EQ(AnswerBox(updater, L"Confirm"),
                  std::wstring(L"This will permanently change your alias from \"") + post.from +
                      L"\" to \"" + post.to + L"\"");
        EXPECT_EQ(AnswerBox(updater, L""), L"Username changed");
        EXPECT_EQ(AnswerBox(updater, L""), L"Thank you!");
        EXPECT_EQ(ShownAccount(window), post.to);
    }

    ShowDetails(window, L"Torvik E2E App");
    const std::wstring notes = ShowDetails(window, L"Torvik E2E Tool");
    for (const auto& post : posts) {
        const size_t heading = notes.find(post.to);
        EXPECT_NE(heading, std::wstring::npos) << notes;
        EXPECT_NE(notes.find(post.comment, heading), std::wstring::npos) << notes;
    }
    wintest::SaveWindowShot(window, L"e2e_alias_changed");
    EXPECT_EQ(updater.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
