#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/ContainerWindow.h"
#include "app/Controls.h"
#include "app/Window.h"
#include "ui/FeedbackFlow.h"

namespace torvik::app {

// "Torvik Software Feedback": the entry page (name, email, comments, the
// sending label and indicator, "Send" and "Close") and the thank-you page
// ("<< Back", "Close"), on top of other windows, centred on the screen.
// Its flow is FeedbackFlow; the window only shows what the flow says.
class FeedbackWindow : public Window, private FeedbackView {
public:
    // How the window asks and tells; message boxes owned by it unless a
    // test puts its own.
    std::function<void(HWND owner, const std::wstring& text)> showMessage;
    std::function<bool(HWND owner, const std::wstring& question)> confirm;

    FeedbackWindow(ServiceTransport& transport, std::wstring url, FeedbackPost identity);
    bool Create(HWND owner);
    // Shows the window and returns when it has closed.
    void ShowModal(HWND owner);

    // For tests and the end-to-end driver.
    HWND NameBox() const { return name_; }
    HWND EmailBox() const { return email_; }
    HWND CommentsBox() const { return comments_; }
    HWND SendButton() const { return send_.Handle(); }
    HWND CloseButton() const { return close_.Handle(); }
    HWND ThanksPage() const { return thanks_.Handle(); }
    HWND IndicatorLabel() const { return indicator_.Handle(); }
    FeedbackFlow& Flow() { return flow_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;

private:
    bool CreateEntryPage();
    bool CreateThanksPage();

    // FeedbackView
    std::wstring Name() const override;
    std::wstring Email() const override;
    std::wstring Comments() const override;
    void SetSending(bool sending) override;
    std::wstring Indicator() const override;
    void SetIndicator(const std::wstring& text) override;
    void ShowThanksPage() override;
    void ShowEntryPage() override;
    void ShowMessage(const std::wstring& text) override;
    bool ConfirmClose(const std::wstring& question) override;
    void CloseWindow() override;

    FeedbackFlow flow_;
    ContainerWindow entry_, thanks_;
    HWND name_ = nullptr, email_ = nullptr, comments_ = nullptr;
    Label sendingLabel_, indicator_;
    Button send_, close_, back_, close2_;
};

// The identifiers of the window's controls, for the end-to-end driver.
inline constexpr int kFeedbackName = 201, kFeedbackEmail = 202, kFeedbackComments = 203,
                     kFeedbackSend = 204, kFeedbackClose = 205, kFeedbackBack = 206,
                     kFeedbackClose2 = 207, kFeedbackIndicator = 208;
inline constexpr wchar_t kFeedbackCaption[] = L"Torvik Software Feedback";

} // namespace torvik::app
