/*
 * Drives the feedback window through its real Win32 controls, with a scripted transport in place
 * of the network. The fixture builds and shows the window, and replaces its message and
 * confirmation hooks so that no modal box blocks a test. Typing sets an edit box's text directly,
 * and clicking sends BM_CLICK, which runs the button's handler before Click returns. Each test
 * queues reply lines in transport.answers and can use whilePosting to inspect the window while the
 * post is in progress.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "app/FeedbackWindow.h"
#include "unit/fakes/ScriptedTransport.h"

namespace torvik::app {
namespace {

using testing::ScriptedTransport;

class FeedbackWindowTest : public ::testing::Test {
protected:
    FeedbackWindowTest() {
        // Messages are recorded instead of shown, so a test can check that a successful send says
        // nothing.
        window.showMessage = [this](HWND, const std::wstring& text) { messages.push_back(text); };
        // Answers every closing confirmation with confirmAnswer, which is true unless a test
        // changes it.
        window.confirm = [this](HWND, const std::wstring&) { return confirmAnswer; };
        EXPECT_TRUE(window.Create(nullptr));
        ::ShowWindow(window.Handle(), SW_SHOW);
    }
    // The closing tests destroy the window themselves, so it is destroyed here only if it still
    // exists.
    ~FeedbackWindowTest() override {
        if (::IsWindow(window.Handle())) {
            ::DestroyWindow(window.Handle());
        }
    }
    void Type(HWND box, const wchar_t* text) { ::SetWindowTextW(box, text); }
    void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

    ScriptedTransport transport;
    std::vector<std::wstring> messages;
    bool confirmAnswer = true;
    // The third argument gives the form's fixed values: the posted form in the first test takes
    // username, version and program_id from it, and name and comments from the boxes.
    FeedbackWindow window{transport,
                          L"http://127.0.0.1:1245/upgrades/feedback.aspx",
                          {L"", L"tester", L"", L"", L"1.0.0.67", L"win_tests.exe"}};
};

TEST_F(FeedbackWindowTest, SendShowsTheIndicatorThenTheThankYouPage) {
    EXPECT_EQ(WindowText(window.Handle()), L"Torvik Software Feedback");
    EXPECT_TRUE(::GetWindowLongW(window.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    Type(window.NameBox(), L"Ann");
    Type(window.CommentsBox(), L"Works well");
    wintest::SaveWindowShot(window.Handle(), L"feedback_entry");

    // One queued answer per post; the single line feedback_ok is what this test expects to count
    // as success.
    transport.answers.push_back(std::vector<std::wstring>{L"feedback_ok"});
    // Runs during the request, so these checks see the busy state: the inputs are disabled and the
    // indicator is shown, but Close stays usable.
    transport.whilePosting = [&] {
        EXPECT_FALSE(::IsWindowEnabled(window.SendButton()));
        EXPECT_FALSE(::IsWindowEnabled(window.NameBox()));
        EXPECT_TRUE(::IsWindowVisible(window.IndicatorLabel()));
        EXPECT_TRUE(::IsWindowEnabled(window.CloseButton())) << "close stays available";
        wintest::SaveWindowShot(window.Handle(), L"feedback_sending");
    };
    Click(window.SendButton());
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(testing::FieldsOf(transport.forms[0]),
              (std::vector<std::wstring>{L"name=Ann", L"username=tester", L"email=",
                                         L"comments=Works well", L"version=1.0.0.67",
                                         L"program_id=win_tests.exe"}));
    // After success the thanks page shows, Send is enabled again and the indicator is hidden.
    EXPECT_TRUE(::IsWindowVisible(window.ThanksPage()));
    EXPECT_TRUE(::IsWindowEnabled(window.SendButton()));
    EXPECT_FALSE(::IsWindowVisible(window.IndicatorLabel()));
    EXPECT_TRUE(messages.empty());
    wintest::SaveWindowShot(window.Handle(), L"feedback_thanks");
}

TEST_F(FeedbackWindowTest, ARefusalKeepsTheTextsAndSaysSo) {
    Type(window.CommentsBox(), L"text");
    // Any other reply is reported with the fixed kFeedbackRefused text rather than the service's
    // own line, and the typed text is kept.
    transport.answers.push_back(std::vector<std::wstring>{L"error: missing field comments"});
    Click(window.SendButton());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kFeedbackRefused);
    EXPECT_EQ(WindowText(window.CommentsBox()), L"text");
    EXPECT_FALSE(::IsWindowVisible(window.ThanksPage()));
}

TEST_F(FeedbackWindowTest, ClosingDuringThePostWaitsForItsEnd) {
    Type(window.CommentsBox(), L"text");
    transport.answers.push_back(std::vector<std::wstring>{L"feedback_ok"});
    transport.whilePosting = [&] {
        ::SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(::IsWindow(window.Handle())) << "not destroyed under the request";
    };
    Click(window.SendButton());
    // Once the post has ended, the earlier close takes effect.
    EXPECT_FALSE(::IsWindow(window.Handle()));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FeedbackWindowTest, EmptyBoxesCloseAtOnceTypedOnesAsk) {
    Type(window.NameBox(), L"Ann");
    confirmAnswer = false;
    Click(window.CloseButton());
    EXPECT_TRUE(::IsWindow(window.Handle()));
    // confirmAnswer is still false, so the close that follows can succeed only if empty boxes skip
    // the question.
    Type(window.NameBox(), L"");
    Click(window.CloseButton());
    EXPECT_FALSE(::IsWindow(window.Handle()));
}

} // namespace
} // namespace torvik::app
