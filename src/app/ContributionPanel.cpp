/*
 * Builds the "Program details" panel and connects its controls to the owner's handlers. Create
 * puts every edit at a fixed designed-pixel place, either in the panel body or on one of two
 * pages. It keeps the moderation buttons hidden and binds each button's click, through RunIfSet,
 * to one of the public std::function members. The later methods map a Field to its edit through
 * Edit and read, write or focus that edit, so they rely on Create having succeeded.
 */
#include "app/ContributionPanel.h"

#include "app/Controls.h"
#include "app/MainWindowIds.h"

namespace torvik::app {
namespace {

// Designed pixels at 96 dots per inch; the page control spans the panel's width less 8.
constexpr int kPanelWidth = 624, kPanelHeight = 322;
constexpr int kCaptionX = 8, kCaptionWidth = 112;
// Every edit starts at x 124 and is 476 wide, so a right-aligned 90-wide button starts at 124 +
// 476 - 90 = 510.
constexpr int kEditX = 124, kEditWidth = 476;
constexpr int kPagesTop = 62, kPagesHeight = 196;

} // namespace

bool ContributionPanel::Create(HWND parent) {
    if (!panel_.Create(parent, L"Program details", kPanelWidth, kPanelHeight)) {
        return false;
    }
    const HWND body = panel_.Body();
    program_ = AddLabelled(body, L"Program:", 8, kIdContributionProgram, ES_READONLY);
    alias_ = AddLabelled(body, L"Your name or alias:", 34, kIdContributionAlias);
    ::SendMessageW(alias_, EM_SETLIMITTEXT, 100, 0);

    const DpiScale px = ScreenScale();
    // The page control is given its place already scaled through px; the other controls are scaled
    // by PlaceDesigned.
    if (!pages_.Create(body, 0, px(kPagesTop), px(kPanelWidth - 8), px(kPagesHeight))) {
        return false;
    }
    // Pages are added comment first, and ShowPage's indices 0 and 1 depend on this order.
    const HWND commentPage = pages_.AddPage(L"New comment");
    const HWND urlPage = pages_.AddPage(L"New URL");
    // The comment box is 128 tall instead of the default 21, so the tags row starts at 136, 8
    // below it.
    comment_ = AddLabelled(commentPage, L"Comment:", 0, kIdContributionComment,
                           ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, 128);
    tags_ = AddLabelled(commentPage, L"Tags:", 136, kIdContributionTags);
    productUrl_ = AddLabelled(urlPage, L"Product URL:", 0, kIdContributionProductUrl);
    downloadUrl_ = AddLabelled(urlPage, L"Download URL:", 28, kIdContributionDownloadUrl);
    if (!sendComment_.Create(commentPage, L"Send", kIdPostComment) ||
        !sendUrl_.Create(urlPage, L"Send", kIdPostUrl) ||
        !approveLastVersion_.Create(body, L"Approve last version", kIdApproveLastVersion) ||
        !approveUrl_.Create(body, L"Approve url", kIdApproveUrl) ||
        !takeOffline_.Create(body, L"Take offline", kIdTakeOffline) ||
        !close_.Create(body, L"Close", kIdContributionClose)) {
        return false;
    }
    // On the comment page Send sits at y 164, under the tags box (136 + 21 = 157). On the URL page
    // it sits at 58, under the download box (28 + 21 = 49).
    PlaceDesigned(sendComment_.Handle(), kEditX + kEditWidth - 90, 164, 90, 25);
    PlaceDesigned(sendUrl_.Handle(), kEditX + kEditWidth - 90, 58, 90, 25);
    // The moderation row at y 266 spans x 8 to 138, 144 to 244 and 250 to 350, with Close
    // right-aligned at 510.
    PlaceDesigned(approveLastVersion_.Handle(), kCaptionX, 266, 130, 25);
    PlaceDesigned(approveUrl_.Handle(), kCaptionX + 136, 266, 100, 25);
    PlaceDesigned(takeOffline_.Handle(), kCaptionX + 242, 266, 100, 25);
    PlaceDesigned(close_.Handle(), kEditX + kEditWidth - 90, 266, 90, 25);
    // The moderators' buttons exist from the start but show only after ShowModeration.
    for (Button* moderation : {&approveLastVersion_, &approveUrl_, &takeOffline_}) {
        ::ShowWindow(moderation->Handle(), SW_HIDE);
    }

    // Both Send buttons run the same onSend; RunIfSet makes a click do nothing while the owner has
    // set no handler.
    sendComment_.onClick = [this] { RunIfSet(onSend); };
    sendUrl_.onClick = [this] { RunIfSet(onSend); };
    approveLastVersion_.onClick = [this] { RunIfSet(onApproveLastVersion); };
    approveUrl_.onClick = [this] { RunIfSet(onApproveUrl); };
    takeOffline_.onClick = [this] { RunIfSet(onTakeOffline); };
    close_.onClick = [this] { RunIfSet(onClose); };
    // A copy of Close's handler, so the caption's close button and Esc (closeOnEscape) also end in
    // onClose.
    panel_.onClose = close_.onClick;
    panel_.closeOnEscape = true;
    return true;
}

// Creates a left-aligned caption and an edit beside it at the same designed y. The caption is
// placed 3 pixels lower and 16 tall, and its handle is not kept. Every edit gets ES_AUTOHSCROLL
// and WS_TABSTOP on top of the given style.
HWND ContributionPanel::AddLabelled(HWND parent, const wchar_t* caption, int y, int id, DWORD style,
                                    int height) {
    PlaceDesigned(CreateChild(L"STATIC", SS_LEFT, parent, caption, 0), kCaptionX, y + 3,
                  kCaptionWidth, 16);
    const HWND edit = CreateChild(L"EDIT", style | ES_AUTOHSCROLL | WS_TABSTOP, parent, L"", id,
                                  WS_EX_CLIENTEDGE);
    PlaceDesigned(edit, kEditX, y, kEditWidth, height);
    return edit;
}

void ContributionPanel::ShowPage(Page page) {
    // Any page other than Comment selects the second page, the URL one.
    pages_.ShowPage(page == Page::Comment ? 0 : 1);
}

void ContributionPanel::SetProgramName(const std::wstring& name) {
    ::SetWindowTextW(program_, name.c_str());
}

// Program has no Field here, so its read-only box changes only through SetProgramName; a value not
// listed gives nullptr.
HWND ContributionPanel::Edit(Field field) const {
    switch (field) {
    case Field::Alias:
        return alias_;
    case Field::Comment:
        return comment_;
    case Field::Tags:
        return tags_;
    case Field::ProductUrl:
        return productUrl_;
    case Field::DownloadUrl:
        return downloadUrl_;
    }
    return nullptr;
}

std::wstring ContributionPanel::Text(Field field) const {
    return WindowText(Edit(field));
}

void ContributionPanel::SetText(Field field, const std::wstring& text) {
    ::SetWindowTextW(Edit(field), text.c_str());
}

void ContributionPanel::Focus(Field field) {
    ::SetFocus(Edit(field));
}

// Both Send buttons switch together, whichever page is showing.
void ContributionPanel::EnableSend(bool enabled) {
    sendComment_.Enable(enabled);
    sendUrl_.Enable(enabled);
}

void ContributionPanel::ShowModeration() {
    for (Button* moderation : {&approveLastVersion_, &approveUrl_, &takeOffline_}) {
        ::ShowWindow(moderation->Handle(), SW_SHOW);
    }
}

// IsWindowVisible also checks the parents, so this is true only after ShowModeration and while the
// panel itself shows.
bool ContributionPanel::ApproveLastVersionVisible() const {
    return ::IsWindowVisible(approveLastVersion_.Handle()) != FALSE;
}

} // namespace torvik::app
