#pragma once
#include <string>

#include "service/ServiceTransport.h"
#include "support/FeedbackPost.h"

namespace torvik {

// What the feedback flow needs of its window.
class FeedbackView {
public:
    virtual ~FeedbackView() = default;
    virtual std::wstring Name() const = 0;
    virtual std::wstring Email() const = 0;
    virtual std::wstring Comments() const = 0;
    // While sending: the send button and the three boxes disabled, the
    // "Sending Feedback" label and the indicator shown, the indicator's
    // timer running; all undone when false.
    virtual void SetSending(bool sending) = 0;
    virtual std::wstring Indicator() const = 0;
    virtual void SetIndicator(const std::wstring& text) = 0;
    // The thank-you page with the focus on its close button, or the entry
    // page with the texts as they were.
    virtual void ShowThanksPage() = 0;
    virtual void ShowEntryPage() = 0;
    // A modal information box owned by the window.
    virtual void ShowMessage(const std::wstring& text) = 0;
    // The OK/Cancel question; true on OK.
    virtual bool ConfirmClose(const std::wstring& question) = 0;
    // Closes (and so frees) the window.
    virtual void CloseWindow() = 0;
};

inline constexpr wchar_t kFeedbackRefused[] =
    L"An error occured while sending your feedback.\r\nPlease try again later. (1)";
inline constexpr wchar_t kFeedbackUnknownReply[] =
    L"An error occured while sending your feedback.\r\nPlease try again later. (2)";
inline constexpr wchar_t kFeedbackNotSent[] =
    L"An error occured while sending your feedback.\r\nPlease try again later. (3)";
inline constexpr wchar_t kFeedbackLoseComments[] =
    L"If you close the form, you will lose the comments that you entered.";

// The feedback window's flow: the post, the busy indicator, the messages
// and the closing rule. The post keeps the window handling messages, so a
// close may arrive while it runs: the window then stays until the post has
// ended and closes right after, instead of being destroyed under it.
class FeedbackFlow {
public:
    // identity: the user name, version and program id the post carries.
    FeedbackFlow(FeedbackView& view, ServiceTransport& transport, std::wstring url,
                 FeedbackPost identity);

    void bSendFeedbackClick();
    void TimerRotateTimer();
    // bClose, Esc and the window's own close: all the same rule.
    void bCloseClick();
    void bBackClick();
    void bClose2Click();

    bool Sending() const { return sending_; }

private:
    // The reply; a cancelled one when none arrived.
    ServiceReply Send();
    void ShowOutcome(const ServiceReply& reply);

    FeedbackView& view_;
    ServiceTransport& transport_;
    std::wstring url_;
    FeedbackPost identity_;
    bool sending_ = false;
    bool closeAfterSending_ = false;
};

// The busy indicator's next text: "-", "\", "|", "/" and round again; any
// other text becomes "-".
std::wstring NextIndicator(const std::wstring& text);

} // namespace torvik
