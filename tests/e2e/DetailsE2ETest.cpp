// The program details against torvik-service: the selection shows what the
// service knows of the program, a comment posted from the panel shows at
// once and at the next selection, and approving a reported version is the moderators' alone:
// refused to anyone else, and once a moderator approves it the next check of
// another user reports it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CheckE2EFixture.h"
#include "DetailsDriving.h"
#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/MainWindowIds.h"
#include "app/MessageLoop.h"

namespace torvik::e2e {
namespace {

// The installations of the two users; the service's moderator account is
// linked to the second (tests/e2e/with-service).
constexpr const char* kUserSettings =
    "[cbDisablePrivacyWarning.Checked]\r\n1\r\n[cbAutoCheck.Checked]\r\n0\r\n"
    "[edUserName.Text]\r\nuser_E2EDETAILSUSER0000001_2026-12-11 00:00:00.000\r\n";
constexpr const char* kModeratorSettings =
    "[cbDisablePrivacyWarning.Checked]\r\n1\r\n[cbAutoCheck.Checked]\r\n0\r\n"
    "[edUserName.Text]\r\nuser_E2EDETAILSMODERATOR01_2026-12-11 00:00:00.000\r\n";

// Ctrl with a key (and Shift), as the window's shortcuts see it.
void PressShortcut(HWND window, wchar_t key, bool shift) {
    ::SendMessageW(window, app::kWmShortcutKey, key, shift ? 1 : 0);
}

class DetailsE2E : public CheckE2EBase {};

TEST_F(DetailsE2E, TheServicesNotesShowAndAPostedCommentShowsAtOnce) {
    ASSERT_TRUE(WriteSettings(exe, kUserSettings));
    UpdaterProcess updater(exe, L"/local_url2 /autorun");
    const HWND window = StartCheck(updater);
    ASSERT_NE(window, nullptr);
    ExpectCheckedStatuses(Statuses(window, true));

    const std::wstring comments = ShowDetails(window, L"Torvik E2E App");
    EXPECT_EQ(comments, L"<no comments found>");
    EXPECT_EQ(TextOf(ControlById(window, app::kIdDetailsProductLink)),
              L"<a href=><u>https://example.org/e2e-app");
    EXPECT_EQ(TextOf(ControlById(window, app::kIdDetailsDownloadLink)), L"please submit a url");
    EXPECT_EQ(TextOf(ControlById(window, app::kIdDetailsFileName)), L"scanfix_app.exe");
    EXPECT_NE(TextOf(ControlById(window, app::kIdDetailsProgramPageLink)).find(L"program.aspx?id="),
              std::wstring::npos);

    // A comment with an alias: the account had no name, so the alias
    // becomes it without a question.
    const HWND panel = OpenCommentPanel(window);
    ASSERT_NE(panel, nullptr);
    SetText(window, app::kIdContributionAlias, L"E2E Alice");
    SetText(window, app::kIdContributionComment, L"Works under Wine\r\nsecond line");
    SetText(window, app::kIdContributionTags, L"e2e");
    ClickButton(ControlById(window, app::kIdPostComment));
    const HWND thanks = WaitForBox(updater.Id(), L"", kDetailsTimeoutMs);
    ASSERT_NE(thanks, nullptr);
    EXPECT_EQ(BoxText(thanks), L"Thank you!");
    PressOk(thanks);
    EXPECT_EQ(WaitForText(ControlById(window, app::kIdUserName),
                          [](const std::wstring& t) { return t == L"E2E Alice"; }),
              L"E2E Alice");
    for (int i = 0; i < 50 && ::IsWindowVisible(panel); ++i) {
        ::Sleep(100);
    }
    EXPECT_FALSE(::IsWindowVisible(panel)) << "closed after the thanks";
    // The posted note shows under the program at once, without selecting it again.
    const std::wstring posted =
        WaitForText(ControlById(window, app::kIdDetailsComments), [](const std::wstring& t) {
            return t.find(L"E2E Alice") != std::wstring::npos;
        });
    EXPECT_NE(posted.find(L"Works under Wine\r\nsecond line"), std::wstring::npos) << posted;
    EXPECT_EQ(TextOf(ControlById(window, app::kIdDetailsProgramName)), L"Torvik E2E App");

    // The next selection of the program fetches it again.
    ShowDetails(window, L"Torvik E2E Tool");
    const std::wstring again = ShowDetails(window, L"Torvik E2E App");
    EXPECT_NE(again.find(L"E2E Alice"), std::wstring::npos) << again;
    EXPECT_NE(again.find(L"Works under Wine\r\nsecond line"), std::wstring::npos) << again;

    // Approving is for moderators: the service refuses this user.
    ShowDetails(window, L"Demo Beta");
    ASSERT_NE(OpenCommentPanel(window), nullptr);
    PressShortcut(window, L'A', true);
    const HWND approve = ControlById(window, app::kIdApproveLastVersion);
    ASSERT_TRUE(::IsWindowVisible(approve));
    ClickButton(approve);
    const HWND refused = WaitForBox(updater.Id(), L"TorvikExcept", kDetailsTimeoutMs);
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(BoxText(refused).find(L"moderator"), std::wstring::npos) << BoxText(refused);
    PressOk(refused);
    wintest::SaveWindowShot(window, L"e2e_details");
    EXPECT_EQ(updater.Close(), 0u);
}

TEST_F(DetailsE2E, AModeratorsApprovalReachesTheNextCheckOfAnotherUser) {
    {
        ASSERT_TRUE(WriteSettings(exe, kModeratorSettings));
        UpdaterProcess moderator(exe, L"/local_url2");
        const HWND window = StartCheck(moderator);
        ASSERT_NE(window, nullptr);
        ShowDetails(window, L"Demo Beta");
        ASSERT_NE(OpenCommentPanel(window), nullptr);
        // Ctrl+P presses "Approve last version" only once the moderation
        // buttons show.
        PressShortcut(window, L'P', false);
        EXPECT_EQ(WaitForBox(moderator.Id(), L"TorvikExcept", 2000), nullptr);
        PressShortcut(window, L'A', true);
        PressShortcut(window, L'P', false);
        // Nothing is shown when the approval went through.
        EXPECT_EQ(WaitForBox(moderator.Id(), L"TorvikExcept", 5000), nullptr);
        EXPECT_EQ(moderator.Close(), 0u);
    }
    // The user who reported the version gets it as the catalogue's now.
    ASSERT_TRUE(WriteSettings(exe, kUserSettings));
    UpdaterProcess user(exe, L"/local_url2 /autorun");
    const HWND window = StartCheck(user);
    ASSERT_NE(window, nullptr);
    std::wstring status;
    for (DWORD waited = 0; waited < kCheckTimeoutMs && status != L"up to date"; waited += 200) {
        ::Sleep(200);
        const auto shown = Statuses(window, false);
        const auto it = shown.find(L"Demo Beta");
        status = it == shown.end() ? L"" : it->second;
    }
    EXPECT_EQ(status, L"up to date");
    EXPECT_EQ(user.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
