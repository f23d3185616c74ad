/*
 * Drives the feedback window. A send copies the three boxes into a post that carries the fixed
 * identity, waits for the transport's reply, and then shows either the thanks page or one of three
 * error messages. sending_ stops a second send from starting. It also keeps a close from
 * destroying the window in the middle of a post: a close during the post only sets
 * closeAfterSending_, and the send closes the window once the post returns instead of showing the
 * outcome.
 */
#include "ui/FeedbackFlow.h"

#include "common/ScopeExit.h"
#include "common/Text.h"

namespace torvik {

FeedbackFlow::FeedbackFlow(FeedbackView& view, ServiceTransport& transport, std::wstring url,
                           FeedbackPost identity)
    : view_(view), transport_(transport), url_(std::move(url)), identity_(std::move(identity)) {}

// Steps through the four characters in a cycle; an empty or unrecognised text starts again at "-".
std::wstring NextIndicator(const std::wstring& text) {
    if (text == L"-") {
        return L"\\";
    }
    if (text == L"\\") {
        return L"|";
    }
    if (text == L"|") {
        return L"/";
    }
    return L"-";
}

void FeedbackFlow::bSendFeedbackClick() {
    if (sending_) {
        return;
    }
    // Set before the post starts, because clicks and closes can arrive while the window handles
    // messages during it.
    sending_ = true;
    view_.SetSending(true);
    ServiceReply reply;
    {
        // However the post ends, the window is usable again afterwards.
        const ScopeExit restore([this] {
            sending_ = false;
            view_.SetSending(false);
        });
        reply = Send();
    }
    // A close asked for during the post closes the window now, and no outcome is shown.
    if (closeAfterSending_) {
        view_.CloseWindow();
        return;
    }
    ShowOutcome(reply);
}

ServiceReply FeedbackFlow::Send() {
    FeedbackPost post = identity_;
    post.name = view_.Name();
    post.email = view_.Email();
    post.comments = view_.Comments();
    try {
        return transport_.Post(url_, FeedbackForm(post));
    } catch (const TorvikError&) {
        return {true, {}}; // no reply: shown as a post that did not go through
    }
}

void FeedbackFlow::ShowOutcome(const ServiceReply& reply) {
    if (reply.cancelled) {
        view_.ShowMessage(kFeedbackNotSent);
        return;
    }
    // Only a reply that arrived gets here; its lines are joined and then read as refused, accepted
    // or unknown.
    switch (ReadFeedbackReply(JoinLines(reply.lines))) {
    case FeedbackAnswer::Refused:
        view_.ShowMessage(kFeedbackRefused);
        break;
    case FeedbackAnswer::Accepted:
        view_.ShowThanksPage();
        break;
    case FeedbackAnswer::Unknown:
        view_.ShowMessage(kFeedbackUnknownReply);
        break;
    }
}

void FeedbackFlow::TimerRotateTimer() {
    view_.SetIndicator(NextIndicator(view_.Indicator()));
}

void FeedbackFlow::bCloseClick() {
    if (closeAfterSending_) {
        return;
    }
    const bool typed = !view_.Name().empty() || !view_.Email().empty() || !view_.Comments().empty();
    // Nothing typed means no question is asked; Cancel keeps the window and its texts.
    if (typed && !view_.ConfirmClose(kFeedbackLoseComments)) {
        return;
    }
    // During a post the close is only recorded, and bSendFeedbackClick carries it out when the
    // post returns.
    if (sending_) {
        closeAfterSending_ = true;
        return;
    }
    view_.CloseWindow();
}

void FeedbackFlow::bBackClick() {
    view_.ShowEntryPage();
}

void FeedbackFlow::bClose2Click() {
    if (sending_) {
        closeAfterSending_ = true;
        return;
    }
    view_.CloseWindow();
}

} // namespace torvik
