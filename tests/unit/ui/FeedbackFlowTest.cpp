/*
 * Tests FeedbackFlow's send, close and page buttons against a scripted transport and a fake view
 * that records each step it is told. The flow marks the view as sending around each post, then
 * shows the thanks page or one of the outcome messages according to the reply. A close clicked
 * during the post is held until the post ends. The identity given at construction supplies the
 * username, version and program fields of the posted form.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/ScriptedTransport.h"
#include "ui/FeedbackFlow.h"

namespace torvik {
namespace {

using testing::FieldsOf;
using testing::ScriptedTransport;

// Records what the flow does to its window, as a list of steps.
class FakeFeedbackView : public FeedbackView {
public:
    // The indicator starts at "/", the first sign of the turn that NextIndicator steps through.
    std::wstring name, email, comments, indicator = L"/";
    bool sending = false;
    // The answer ConfirmClose gives; tests set it false to refuse closing.
    bool confirm = true;
    std::vector<std::wstring> steps;

    std::wstring Name() const override { return name; }
    std::wstring Email() const override { return email; }
    std::wstring Comments() const override { return comments; }
    void SetSending(bool on) override {
        sending = on;
        steps.push_back(on ? L"sending" : L"idle");
    }
    std::wstring Indicator() const override { return indicator; }
    void SetIndicator(const std::wstring& text) override { indicator = text; }
    void ShowThanksPage() override { steps.push_back(L"thanks"); }
    void ShowEntryPage() override { steps.push_back(L"entry"); }
    void ShowMessage(const std::wstring& text) override { steps.push_back(L"message " + text); }
    bool ConfirmClose(const std::wstring& question) override {
        steps.push_back(L"ask " + question);
        return confirm;
    }
    void CloseWindow() override { steps.push_back(L"closed"); }
};

const std::wstring kUrl = L"http://127.0.0.1:1245/upgrades/feedback.aspx";

class FeedbackFlowTest : public ::testing::Test {
protected:
    FakeFeedbackView view;
    ScriptedTransport transport;
    // The identity's second, fifth and sixth entries come back as username, version and
    // program_id; the form shows nothing of the others.
    FeedbackFlow flow{
        view, transport, kUrl, {L"", L"ann.win", L"", L"", L"1.0.0.67", L"updater.exe"}};
};

TEST_F(FeedbackFlowTest, SendPostsTheTypedTextsWithTheIdentityInOrder) {
    view.name = L"Ann";
    view.email = L"ann@example.org";
    view.comments = L"Works well";
    // The success word is matched regardless of case: "Feedback_OK" here, "feedback_ok" below.
    transport.answers.push_back(std::vector<std::wstring>{L"Feedback_OK"});
    transport.whilePosting = [&] { EXPECT_TRUE(view.sending) << "disabled while posting"; };
    flow.bSendFeedbackClick();
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(transport.urls[0], kUrl);
    EXPECT_EQ(FieldsOf(transport.forms[0]),
              (std::vector<std::wstring>{L"name=Ann", L"username=ann.win", L"email=ann@example.org",
                                         L"comments=Works well", L"version=1.0.0.67",
                                         L"program_id=updater.exe"}));
    // The thanks page comes only after the window is idle again.
    EXPECT_EQ(view.steps, (std::vector<std::wstring>{L"sending", L"idle", L"thanks"}));
}

TEST_F(FeedbackFlowTest, EachReplyGivesItsOutcomeAndTheWindowIsUsableAgain) {
    // A success word followed by an error line is refused like a warning; an unrecognised or empty
    // reply is unknown; a transport failure or a cancelled request (true) is not sent.
    const struct {
        ScriptedTransport::Answer answer;
        const wchar_t* outcome;
    } cases[] = {
        {std::vector<std::wstring>{L"feedback_ok"}, L"thanks"},
        {std::vector<std::wstring>{L"feedback_ok", L"error: x"}, kFeedbackRefused},
        {std::vector<std::wstring>{L"Warning: no comments"}, kFeedbackRefused},
        {std::vector<std::wstring>{L"<html>busy</html>"}, kFeedbackUnknownReply},
        {std::vector<std::wstring>{}, kFeedbackUnknownReply},
        {ScriptedTransport::Failure{L"Wininet error # 12029", 12029}, kFeedbackNotSent},
        {true, kFeedbackNotSent},
    };
    for (const auto& c : cases) {
        view.steps.clear();
        transport.answers.push_back(c.answer);
        flow.bSendFeedbackClick();
        const std::wstring outcome = std::wstring(c.outcome) == L"thanks"
                                         ? L"thanks"
                                         : L"message " + std::wstring(c.outcome);
        EXPECT_EQ(view.steps, (std::vector<std::wstring>{L"sending", L"idle", outcome}))
            << c.outcome;
        // Sending() is false again after every outcome.
        EXPECT_FALSE(flow.Sending());
    }
}

TEST_F(FeedbackFlowTest, AFailureOtherThanTheTransportsStillRestoresTheWindow) {
    // An exception from the post itself propagates, yet the flow still leaves its sending state.
    transport.whilePosting = [] { throw std::runtime_error("out of memory"); };
    EXPECT_THROW(flow.bSendFeedbackClick(), std::runtime_error);
    EXPECT_FALSE(flow.Sending());
    EXPECT_FALSE(view.sending);
}

TEST_F(FeedbackFlowTest, ClosingAsksOnlyWhenSomethingIsTyped) {
    flow.bCloseClick();
    EXPECT_EQ(view.steps, (std::vector<std::wstring>{L"closed"}));

    view.steps.clear();
    // A name alone counts as typed text.
    view.name = L"Ann";
    view.confirm = false;
    flow.bCloseClick();
    EXPECT_EQ(view.steps,
              (std::vector<std::wstring>{L"ask " + std::wstring(kFeedbackLoseComments)}));

    view.steps.clear();
    view.confirm = true;
    flow.bCloseClick();
    EXPECT_EQ(view.steps, (std::vector<std::wstring>{L"ask " + std::wstring(kFeedbackLoseComments),
                                                     L"closed"}));
}

TEST_F(FeedbackFlowTest, ACloseDuringThePostWaitsForItsEnd) {
    view.comments = L"text";
    transport.answers.push_back(std::vector<std::wstring>{L"feedback_ok"});
    // Both clicks come while posting: the first asks and is accepted, the second adds no further
    // question, and the window closes only after idle, in place of the thanks page.
    transport.whilePosting = [&] {
        flow.bCloseClick();
        flow.bCloseClick();
        EXPECT_EQ(view.steps.back(), L"ask " + std::wstring(kFeedbackLoseComments))
            << "not closed while the post runs";
    };
    flow.bSendFeedbackClick();
    EXPECT_EQ(view.steps,
              (std::vector<std::wstring>{L"sending", L"ask " + std::wstring(kFeedbackLoseComments),
                                         L"idle", L"closed"}));
}

TEST_F(FeedbackFlowTest, ACloseRefusedDuringThePostLeavesTheOutcome) {
    view.comments = L"text";
    // The close is refused, so the error outcome is still shown when the post ends.
    view.confirm = false;
    transport.answers.push_back(std::vector<std::wstring>{L"error"});
    transport.whilePosting = [&] { flow.bCloseClick(); };
    flow.bSendFeedbackClick();
    EXPECT_EQ(view.steps.back(), L"message " + std::wstring(kFeedbackRefused));
}

TEST_F(FeedbackFlowTest, BackAndTheThanksPagesClose) {
    flow.bBackClick();
    flow.bClose2Click();
    EXPECT_EQ(view.steps, (std::vector<std::wstring>{L"entry", L"closed"}));
}

TEST(NextIndicator, TurnsThroughItsFourSigns) {
    EXPECT_EQ(NextIndicator(L"/"), L"-");
    EXPECT_EQ(NextIndicator(L"-"), L"\\");
    EXPECT_EQ(NextIndicator(L"\\"), L"|");
    EXPECT_EQ(NextIndicator(L"|"), L"/");
    // Anything that is not one of the four signs restarts the turn as "/" does, giving "-".
    EXPECT_EQ(NextIndicator(L"x"), L"-");
    EXPECT_EQ(NextIndicator(L""), L"-");
}

} // namespace
} // namespace torvik
