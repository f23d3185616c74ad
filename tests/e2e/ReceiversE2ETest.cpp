// The crash report and the feedback against torvik-service on
// 127.0.0.1:1245 ("/local_url2"): Ctrl+B on the about window, Ctrl+T there (a failure in a worker
// thread), and the feedback window's thank-you page and refusal (1); with the service stopped,
// message (3). tests/e2e/with-receivers starts and stops the service around the groups and then
// reads what it stored.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/FeedbackWindow.h"
#include "app/MainWindowIds.h"
#include "app/MessageLoop.h"

namespace torvik::e2e {
namespace {

constexpr DWORD kTimeoutMs = 30000;

void SetText(HWND window, int id, const std::wstring& text) {
    ::SendMessageW(ControlById(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

class ReceiversE2E : public ::testing::Test {
protected:
    // The program with its reports and feedback going to the local service.
    HWND Start() {
        const std::wstring exe = UpdaterExe();
        EXPECT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
        updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
        EXPECT_TRUE(updater->Started());
        return updater->WaitForWindow();
    }
    void TearDown() override {
        if (updater) {
            updater->Close();
        }
    }
    HWND OpenFeedback(HWND window) {
        ::PostMessageW(window, WM_COMMAND, app::kMenuFeedback, 0);
        return WaitForTitled(updater->Id(), app::kFeedbackCaption, kTimeoutMs);
    }
    // Sends the feedback and answers the message box it brings; its text.
    std::wstring SendAndRead(HWND feedback) {
        ClickButton(ControlById(feedback, app::kFeedbackSend));
        const HWND box = WaitForBox(updater->Id(), L"", kTimeoutMs);
        if (box == nullptr) {
            return L"(no message)";
        }
        const std::wstring text = BoxText(box);
        PressOk(box);
        return text;
    }

    // The about window opened from the main window's menu.
    HWND OpenAbout(HWND window) {
        ::PostMessageW(window, WM_COMMAND, app::kMenuAbout, 0);
        return WaitForTitled(updater->Id(), L"About Torvik Updater", kTimeoutMs);
    }
    // Closes the crash dialog with OK and the about window with Esc; false
    // when either is still there afterwards.
    static bool CloseBoth(HWND crash, HWND about) {
        ::PostMessageW(crash, WM_COMMAND, IDOK, 0);
        ::PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
        for (int i = 0; i < 100 && (::IsWindow(crash) || ::IsWindow(about)); ++i) {
            ::Sleep(50);
        }
        return !::IsWindow(crash) && !::IsWindow(about);
    }

    std::unique_ptr<UpdaterProcess> updater;
};

TEST_F(ReceiversE2E, CtrlBOnTheAboutWindowReportsBugReportTestAndTheProgramGoesOn) {
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    const HWND about = OpenAbout(window);
    ASSERT_NE(about, nullptr);
    wintest::SaveWindowShot(about, L"e2e_about");

    ::PostMessageW(about, app::kWmShortcutKey, 'B', 0);
    const HWND crash = WaitForTitled(updater->Id(), L"TorvikExcept", kTimeoutMs);
    ASSERT_NE(crash, nullptr) << "the crash dialog shows";
    wintest::SaveWindowShot(crash, L"e2e_crash_dialog");
    EXPECT_TRUE(::IsWindow(about)) << "the about window stays open";
    EXPECT_TRUE(Answers(crash));

    EXPECT_TRUE(CloseBoth(crash, about));
    EXPECT_TRUE(Answers(window)) << "the program goes on running";
}

TEST_F(ReceiversE2E, CtrlTOnTheAboutWindowFailsInAWorkerThreadAndTheProgramGoesOn) {
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    const HWND about = OpenAbout(window);
    ASSERT_NE(about, nullptr);

    ::PostMessageW(about, app::kWmShortcutKey, 'T', 0);
    const HWND crash = WaitForTitled(updater->Id(), L"TorvikExcept", kTimeoutMs);
    ASSERT_NE(crash, nullptr) << "the crash dialog shows";
    EXPECT_EQ(TextOf(ControlById(crash, 0xFFFF)), L"bug report test in a worker thread");
    wintest::SaveWindowShot(crash, L"e2e_crash_dialog_worker");
    EXPECT_TRUE(Answers(crash));
    EXPECT_TRUE(Answers(window)) << "the main window answers meanwhile";

    EXPECT_TRUE(CloseBoth(crash, about));
    EXPECT_TRUE(Answers(window)) << "the program goes on running";
    // The main window still works: the about window opens again.
    const HWND again = OpenAbout(window);
    ASSERT_NE(again, nullptr);
    ::PostMessageW(again, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(ReceiversE2E, FeedbackTheServiceTakesShowsTheThankYouPage) {
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    const HWND feedback = OpenFeedback(window);
    ASSERT_NE(feedback, nullptr);
    SetText(feedback, app::kFeedbackName, L"E2E Tester");
    SetText(feedback, app::kFeedbackEmail, L"tester@example.org");
    SetText(feedback, app::kFeedbackComments, L"End-to-end feedback & thanks");
    wintest::SaveWindowShot(feedback, L"e2e_feedback");
    ClickButton(ControlById(feedback, app::kFeedbackSend));
    const HWND back = ControlById(feedback, app::kFeedbackBack);
    for (int i = 0; i < 400 && !::IsWindowVisible(back); ++i) {
        ::Sleep(50);
    }
    ASSERT_TRUE(::IsWindowVisible(back)) << "the thank-you page";
    wintest::SaveWindowShot(feedback, L"e2e_feedback_thanks");
    ClickButton(ControlById(feedback, app::kFeedbackClose2));
    for (int i = 0; i < 100 && ::IsWindow(feedback); ++i) {
        ::Sleep(50);
    }
    EXPECT_FALSE(::IsWindow(feedback));
}

TEST_F(ReceiversE2E, FeedbackTheServiceRefusesShowsMessage1AndKeepsTheTexts) {
    const HWND feedback = OpenFeedback(Start());
    ASSERT_NE(feedback, nullptr);
    SetText(feedback, app::kFeedbackName, std::wstring(201, L'n'));
    SetText(feedback, app::kFeedbackComments, L"refused");
    EXPECT_EQ(SendAndRead(feedback), L"An error occured while sending your feedback.\r\n"
                                     L"Please try again later. (1)");
    EXPECT_EQ(TextOf(ControlById(feedback, app::kFeedbackComments)), L"refused");
}

using ReceiversE2EWithoutService = ReceiversE2E;

TEST_F(ReceiversE2EWithoutService, FeedbackShowsMessage3) {
    const HWND feedback = OpenFeedback(Start());
    ASSERT_NE(feedback, nullptr);
    SetText(feedback, app::kFeedbackComments, L"nobody listens");
    EXPECT_EQ(SendAndRead(feedback), L"An error occured while sending your feedback.\r\n"
                                     L"Please try again later. (3)");
}

} // namespace
} // namespace torvik::e2e
