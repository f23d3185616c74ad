/*
 * Builds and runs the installer wizard as a plain popup window. The controls of each page are kept
 * in lists, and only one page is shown at a time. Create lays out the header, the pages, the
 * manual page and the bottom bar in design pixels. RunModal then pumps messages until Close sets
 * closed_. Clicks, link clicks, an auto-start timer and Enter in the folder box are forwarded to
 * flow_, which drives the install through the view methods that set texts, checks, buttons and the
 * shown page. Folders dropped on the window fill the path box.
 */
#include "app/InstallWizard.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/Controls.h"
#include "app/FileDrag.h"
#include "app/MessageLoop.h"
#include "common/Text.h"

namespace torvik::app {
namespace {

// Id of the one-shot timer that RunModal starts and OnTimer kills.
constexpr UINT_PTR kAutoStartTimer = 1;
constexpr int kWidth = 540;
constexpr int kHeight = 400;
constexpr int kPageLeft = 150; // right of the picture strip
constexpr int kPageTop = 70;
constexpr int kPageWidth = 360;
constexpr int kBarTop = 320;
constexpr COLORREF kRed = RGB(0xCC, 0x00, 0x00);
// The picture strip stops 20 design pixels short of the pages: 150 - 20 = 130.
constexpr int kStripWidth = kPageLeft - 20;
constexpr int kLogoSize = 48;
// TTDT_AUTOPOP keeps a hint on screen for 10 seconds.
constexpr DWORD kHintMs = 10000;

// A picture of the program's resources in a static control.
HWND CreatePicture(HWND parent, const wchar_t* name, int id) {
    const HWND control = CreateChild(L"STATIC", SS_BITMAP, parent, L"", id);
    const HANDLE bitmap =
        ::LoadImageW(::GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
    // The control hands the bitmap back when it is replaced, never when it
    // is destroyed: the bitmaps live as long as the process.
    ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return control;
}

// Page values are used directly as indexes into pages_.
size_t PageIndex(InstallView::Page page) {
    return static_cast<size_t>(page);
}

} // namespace

bool InstallWizard::Create() {
    // WS_CLIPCHILDREN keeps the wizard from painting over its own controls.
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME;
    // The layout below is of the client area.
    const DpiScale px = ScreenScale();
    // The client size is given in design pixels and scaled through px.
    if (!CreateCentred(L"TFormInstall", kStyle, kExStyle, L"Installation Wizard", px(kWidth),
                       px(kHeight), nullptr)) {
        return false;
    }
    // Registers the list view classes and the bar classes, which include tooltips, before any of
    // them is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The tooltip window that holds the hints AddHint registers. It belongs to the wizard and
    // starts out inactive once ShowPage runs.
    hints_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0,
                               0, 0, 0, Window::Handle(), nullptr, nullptr, nullptr);
    ::SendMessageW(hints_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kHintMs);
    ::SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, 300);
    ::DragAcceptFiles(Window::Handle(), TRUE);
    // Order matters: every control must exist before SetChoices checks the boxes and ShowPage
    // hides everything off the welcome page.
    CreateHeader();
    CreatePages();
    CreateManualPage();
    CreateBottomBar();
    SetChoices(InstallChoices{}); // the boxes as the wizard first shows them
    ShowPage(Page::Welcome);
    return true;
}

void InstallWizard::CreateHeader() {
    const HWND self = Window::Handle();
    label1_ = CreateChild(L"STATIC", SS_LEFT, self, L"Installation", kIdWizardTitle);
    PlaceDesigned(label1_, kPageLeft, 12, kPageWidth - kLogoSize, 20);
    std::wstring header = L"Installing %PROGRAM_NAME%";
    const size_t at = header.find(L"%PROGRAM_NAME%");
    // 14 is the length of %PROGRAM_NAME%, so the whole placeholder is replaced by the program
    // name.
    header.replace(at, 14, texts_.programName);
    labelHeader_ = CreateChild(L"STATIC", SS_LEFT, self, header, 0);
    PlaceDesigned(labelHeader_, kPageLeft, 34, kPageWidth - kLogoSize, 20);
    // The logo sits at the top right: 540 - 48 - 12 = 480 design pixels from the left.
    PlaceDesigned(CreatePicture(self, L"WizardLogo", kIdWizardLogo), kWidth - kLogoSize - 12, 8,
                  kLogoSize, kLogoSize);
    PlaceDesigned(CreatePicture(self, L"WizardStrip", kIdWizardStrip), 0, 0, kStripWidth,
                  kBarTop - 10);
    // The line between the header and the pages.
    PlaceDesigned(CreateChild(L"STATIC", SS_ETCHEDHORZ, self, L"", 0), kStripWidth, kPageTop - 10,
                  kWidth - kStripWidth, 2);
}

void InstallWizard::AddHint(HWND control, const std::wstring& text) {
    // A rectangle of the wizard rather than the control itself: the control
    // may be disabled, and a disabled window sees no mouse.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = Window::Handle();
    // The control's id identifies the tool, so each control can carry one hint.
    tool.uId = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
    ::GetWindowRect(control, &tool.rect);
    ::MapWindowPoints(nullptr, Window::Handle(), reinterpret_cast<POINT*>(&tool.rect), 2);
    // The tooltip copies the text on TTM_ADDTOOLW, so text need not outlive the call.
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Creates a control on the wizard, places it relative to the page's top-left corner and records it
// in page, where ShowPage shows or hides it. Edit boxes get a sunken edge.
HWND InstallWizard::Add(std::vector<HWND>& page, const wchar_t* cls, DWORD style,
                        const std::wstring& text, int x, int y, int width, int height, int id) {
    const HWND control = CreateChild(cls, style, Window::Handle(), text, id,
                                     std::wstring_view(cls) == L"EDIT" ? WS_EX_CLIENTEDGE : 0);
    PlaceDesigned(control, kPageLeft + x, kPageTop + y, width, height);
    page.push_back(control);
    return control;
}

void InstallWizard::CreatePages() {
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    constexpr DWORD kReadOnlyBox = ES_MULTILINE | ES_READONLY | WS_VSCROLL;
    auto& welcome = pages_[PageIndex(Page::Welcome)];
    Add(welcome, L"STATIC", SS_LEFT, L"Installation path:", 0, 0, 200, 18);
    // The "..." button opens the folder dialog instead of the file dialog.
    folderEdit_.chooseFile = ChooseFolder;
    folderEdit_.Create(Window::Handle(), kIdWizardFolder);
    const DpiScale px = ScreenScale();
    // Move takes screen pixels, so the values go through px here.
    folderEdit_.Move(px(kPageLeft), px(kPageTop + 20), px(kPageWidth), px(22));
    // Add did not create the box or its button, so both are put on the welcome page by hand.
    welcome.push_back(folderEdit_.Handle());
    welcome.push_back(folderEdit_.BrowseButton());
    Add(welcome, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, L"advanced >>", kPageWidth - 90, 48, 90, 22,
        kIdWizardAdvanced);
    Add(welcome, L"BUTTON", kCheck, L"create desktop icon", 0, 50, 200, 20, kIdWizardDesktopIcon);
    Add(welcome, L"BUTTON", kCheck, L"create quick launch icon", 0, 72, 200, 20,
        kIdWizardQuickLaunchIcon);
    Add(welcome, L"BUTTON", kCheck, L"create start menu entry", 0, 94, 200, 20,
        kIdWizardStartMenuIcon);
    // The advanced controls go into a throwaway list and stay off the welcome page. ShowPage
    // handles them separately through advanced_.
    std::vector<HWND> ignored;
    advanced_.push_back(Add(ignored, L"STATIC", SS_LEFT, L"Store Settings in:", 0, 130, 110, 18));
    const HWND location =
        Add(ignored, L"EDIT", ES_READONLY, L"", 115, 128, 200, 22, kIdWizardSettingsLocation);
    ::EnableWindow(location, FALSE);
    AddHint(location, L"To store settings in the .exe folder, select a destination path outside of "
                      L"the \"program files\" folder");
    advanced_.push_back(location);
    roaming_ =
        Add(ignored, L"BUTTON", kCheck, L"use roaming profile", 0, 156, 200, 20, kIdWizardRoaming);
    advanced_.push_back(roaming_);
    // Hidden until the advanced button is pressed.
    for (const HWND control : advanced_) {
        ::ShowWindow(control, SW_HIDE);
    }

    Add(pages_[PageIndex(Page::Installing)], L"STATIC", SS_LEFT,
        L"Installation in progress. Please wait...", 0, 0, kPageWidth, 20);

    auto& error = pages_[PageIndex(Page::Error)];
    // HandleMessage paints both the message and the error box in red.
    redTexts_.push_back(Add(error, L"STATIC", SS_LEFT,
                            L"Problems encountered during the Installation.\r\n\r\nPlease make "
                            L"sure other program instances are not running.\r\nIf the problem "
                            L"persists, you may need to restart Windows and try again.",
                            0, 0, kPageWidth, 90));
    redTexts_.push_back(
        Add(error, L"EDIT", kReadOnlyBox, L"", 0, 100, kPageWidth, 120, kIdWizardErrorMessage));

    Add(pages_[PageIndex(Page::Completed)], L"EDIT", kReadOnlyBox, L"", 0, 0, kPageWidth, 200,
        kIdWizardCompleted);

    auto& uninstall = pages_[PageIndex(Page::Uninstall)];
    Add(uninstall, L"STATIC", SS_LEFT, L"Installation path:", 0, 0, 200, 18);
    Add(uninstall, L"EDIT", ES_AUTOHSCROLL | ES_READONLY, L"", 0, 20, kPageWidth, 22,
        kIdWizardUninstallFolder);
    Add(uninstall, L"STATIC", SS_LEFT,
        L"Welcome to the installation wizard. This will uninstall the program from your "
        L"computer.\r\nClick uninstall to start the procedure.",
        0, 56, kPageWidth, 50);
    const HWND removeSettings = Add(uninstall, L"BUTTON", kCheck, L"also delete program settings",
                                    0, 112, 300, 20, kIdWizardRemoveSettings);
    ::EnableWindow(removeSettings, FALSE);
    // Every page starts hidden; Create then shows the welcome page.
    for (auto& page : pages_) {
        for (const HWND control : page) {
            ::ShowWindow(control, SW_HIDE);
        }
    }
}

void InstallWizard::CreateManualPage() {
    auto& manual = pages_[PageIndex(Page::Manual)];
    Add(manual, L"STATIC", SS_LEFT,
        L"A portable exe, will keep all settings in the destination folder.\r\nrathen than in the "
        L"application data folder or in the registry.",
        0, 0, kPageWidth, 34);
    Add(manual, L"STATIC", SS_LEFT,
        L"Drag and drop the following files into a folder of your choice.", 0, 42, kPageWidth, 18);
    folderView_.Create(Window::Handle(), kIdWizardFolderView);
    PlaceDesigned(folderView_.Handle(), kPageLeft, kPageTop + 64, kPageWidth, 170);
    manual.push_back(folderView_.Handle());
    // Not in any page list, so ShowPage never touches it; only ShowPleaseWait shows or hides it.
    pleaseWait_ = CreateChild(L"STATIC", SS_CENTER | SS_CENTERIMAGE | WS_BORDER, Window::Handle(),
                              L"Please Wait...", kIdWizardPleaseWait);
    // Centred on the page: 150 + (360 - 160) / 2 = 250 design pixels from the left.
    PlaceDesigned(pleaseWait_, kPageLeft + (kPageWidth - 160) / 2, kPageTop + 120, 160, 40);
    ::ShowWindow(pleaseWait_, SW_HIDE);
}

void InstallWizard::CreateBottomBar() {
    const HWND self = Window::Handle();
    const DpiScale px = ScreenScale();
    PlaceDesigned(CreateChild(L"STATIC", SS_LEFT, self, texts_.versionText, 0), 12, kBarTop + 8,
                  150, 18);
    // Shows (A) when texts_.administrator is set, otherwise (S).
    PlaceDesigned(CreateChild(L"STATIC", SS_LEFT, self, texts_.administrator ? L"(A)" : L"(S)", 0),
                  12, kBarTop + 28, 30, 18);
    // Holds references to the member links, so the loop creates and wires each of them in place.
    const struct {
        LinkLabel& link;
        const wchar_t* caption;
        int id;
        int x;
    } links[] = {{uninstallLink_, L"<x>Uninstall", kIdWizardUninstallLink, 50},
                 {manualLink_, L"<x>Manual Installation", kIdWizardManual, 120}};
    for (const auto& l : links) {
        l.link.Create(self, l.caption, l.id);
        // A click acts as a button's would, so the wizard has one way in.
        l.link.onClick = [self, id = l.id, hwnd = l.link.Handle()] {
            ::SendMessageW(self, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(hwnd));
        };
        RECT size{};
        ::GetWindowRect(l.link.Handle(), &size);
        // The link sized itself to its text, in the screen's pixels.
        Place(l.link.Handle(), px(l.x), px(kBarTop + 30), size.right - size.left,
              size.bottom - size.top);
    }
    struct BarButton {
        const wchar_t* caption;
        int id;
        int x;
        bool visible;
    };
    // Install, Try again, Uninstall, Launch program and Back share one spot, and at first only
    // Install and Exit are visible. UnInstall and ShowButton decide later which one shows.
    const BarButton buttons[] = {
        {L"Install >>", kIdWizardInstall, 300, true},
        {L"Try again", kIdWizardTryAgain, 300, false},
        {L"Uninstall", kIdWizardUninstall, 300, false},
        {L"Launch program", kIdWizardLaunch, 300, false},
        {L"<< Back", kIdWizardManualBack, 300, false},
        {L"Exit", kIdWizardExit, 420, true},
    };
    for (const BarButton& b : buttons) {
        // Install is the default push button.
        const DWORD style = b.id == kIdWizardInstall ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        const HWND button = CreateChild(L"BUTTON", style | WS_TABSTOP, self, b.caption, b.id);
        PlaceDesigned(button, b.x, kBarTop + 12, 105, 26);
        ::ShowWindow(button, b.visible ? SW_SHOW : SW_HIDE);
    }
}

void InstallWizard::UnInstall() {
    // RunModal reads this when it asks flow_ for an automatic action.
    uninstallMode_ = true;
    // Hides every bottom-bar button and link that belongs to installing, leaving Uninstall and
    // Exit.
    for (const int id : {kIdWizardInstall, kIdWizardManualBack, kIdWizardManual,
                         kIdWizardUninstallLink, kIdWizardLaunch, kIdWizardTryAgain}) {
        ::ShowWindow(::GetDlgItem(Window::Handle(), id), SW_HIDE);
    }
    ::ShowWindow(::GetDlgItem(Window::Handle(), kIdWizardUninstall), SW_SHOW);
    ::SetWindowTextW(label1_, L"Uninstall/Remove");
    ::SetWindowTextW(labelHeader_, (L"Removing " + texts_.programName).c_str());
    ShowPage(Page::Uninstall);
}

void InstallWizard::RunModal() {
    ::ShowWindow(Window::Handle(), SW_SHOW);
    ::UpdateWindow(Window::Handle());
    // OnShow runs only after the window is shown and painted. Any action other than None starts a
    // 100 ms timer, so the click happens from inside the message loop.
    if (flow_ != nullptr) {
        autoAction_ = flow_->OnShow(uninstallMode_);
        if (autoAction_ != InstallFlow::AutoAction::None) {
            ::SetTimer(Window::Handle(), kAutoStartTimer, 100, nullptr);
        }
    }
    MSG msg{};
    // The loop ends when Close sets closed_, when WM_QUIT arrives, or when GetMessageW fails.
    while (!closed_ && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        Dispatch(msg);
    }
}

void InstallWizard::Dispatch(MSG& msg) {
    // Enter in the folder box presses "Install >>" and goes no further; the
    // wizard is no dialog, so the dialog manager alone would not know.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == folderEdit_.Handle() &&
        ::IsWindowVisible(msg.hwnd) && flow_ != nullptr) {
        flow_->bInstallClick();
        return;
    }
    if ((msg.message == WM_CHAR || msg.message == WM_KEYUP) && msg.wParam == VK_RETURN &&
        msg.hwnd == folderEdit_.Handle()) {
        return; // the swallowed Enter's own character and release
    }
    // IsDialogMessageW provides Tab navigation and button keys; messages it does not take go to
    // the window procedure.
    if (!::IsDialogMessageW(Window::Handle(), &msg)) {
        DispatchWindowMessage(msg);
    }
}

bool InstallWizard::OnTimer(UINT_PTR id) {
    if (id != kAutoStartTimer) {
        return false;
    }
    ::KillTimer(Window::Handle(), kAutoStartTimer);
    if (autoAction_ == InstallFlow::AutoAction::Uninstall) {
        flow_->bUninstallClick();
    } else {
        flow_->bInstallClick();
    }
    return true;
}

bool InstallWizard::OnCommand(int id, int code, HWND) {
    // Without a flow no control is handled, Exit included.
    if (flow_ == nullptr) {
        return false;
    }
    switch (id) {
    case kIdWizardInstall:
        flow_->bInstallClick();
        return true;
    case kIdWizardUninstall:
        flow_->bUninstallClick();
        return true;
    case kIdWizardTryAgain:
        flow_->bTryAgainClick();
        return true;
    case kIdWizardManual:
        flow_->bManualClick();
        return true;
    case kIdWizardManualBack:
        flow_->bManualBackClick();
        return true;
    case kIdWizardLaunch:
        flow_->bLaunchProgramClick();
        return true;
    case kIdWizardExit:
        Close();
        return true;
    case kIdWizardUninstallLink:
        // The flow reacts first, then the wizard switches itself to uninstall mode.
        flow_->bUninstall2Click();
        UnInstall();
        return true;
    case kIdWizardAdvanced:
        ::ShowWindow(::GetDlgItem(Window::Handle(), kIdWizardAdvanced), SW_HIDE);
        advancedShown_ = true;
        ShowPage(Page::Welcome);
        flow_->UpdateSettingsLocation();
        return true;
    case kIdWizardFolder:
        // The settings location is worked out again as the path is typed and when the box loses
        // focus.
        if (code == EN_CHANGE || code == EN_KILLFOCUS) {
            flow_->UpdateSettingsLocation();
        }
        return true;
    case kIdWizardRoaming:
        flow_->UpdateSettingsLocation();
        return true;
    default:
        return false;
    }
}

LRESULT InstallWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The two red controls get red text on the button-face background. The returned brush is a
    // system brush and must not be freed.
    if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLOREDIT) {
        const HWND control = reinterpret_cast<HWND>(lParam);
        for (const HWND red : redTexts_) {
            if (red == control) {
                const HDC dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, kRed);
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
        }
    }
    // Closing from the caption goes through Close, which hides the window and ends RunModal rather
    // than destroying anything.
    if (msg == WM_CLOSE) {
        Close();
        return 0;
    }
    if (msg == WM_DROPFILES) {
        FilesDropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return Window::HandleMessage(msg, wParam, lParam);
}

void InstallWizard::ShowPage(Page page) {
    // Shows the chosen page's controls and hides those of every other page.
    for (size_t i = 0; i < std::size(pages_); ++i) {
        for (const HWND control : pages_[i]) {
            ::ShowWindow(control, i == PageIndex(page) ? SW_SHOW : SW_HIDE);
        }
    }
    const bool welcome = page == Page::Welcome;
    // The advanced_ controls are not in pages_, so they are handled here: hidden off the welcome
    // page, and shown on it once the advanced button has been pressed.
    for (const HWND control : advanced_) {
        if (!welcome) {
            ::ShowWindow(control, SW_HIDE);
        }
    }
    if (welcome && advancedShown_) {
        for (const HWND control : advanced_) {
            ::ShowWindow(control,
                         control == roaming_ && !::IsWindowEnabled(roaming_) ? SW_HIDE : SW_SHOW);
        }
    }
    // The hints belong to the advanced settings: their places are empty
    // space while those are out of sight.
    ::SendMessageW(hints_, TTM_ACTIVATE, welcome && advancedShown_ ? TRUE : FALSE, 0);
}

HWND InstallWizard::ButtonOf(InstallView::Button button) const {
    switch (button) {
    case InstallView::Button::Install:
        return ::GetDlgItem(Window::Handle(), kIdWizardInstall);
    case InstallView::Button::Uninstall:
        return ::GetDlgItem(Window::Handle(), kIdWizardUninstall);
    case InstallView::Button::TryAgain:
        return ::GetDlgItem(Window::Handle(), kIdWizardTryAgain);
    case InstallView::Button::ManualBack:
        return ::GetDlgItem(Window::Handle(), kIdWizardManualBack);
    case InstallView::Button::ManualLink:
        return ::GetDlgItem(Window::Handle(), kIdWizardManual);
    case InstallView::Button::LaunchProgram:
        // LaunchProgram, and any value outside the enum, fall through to the Launch button.
        break;
    }
    return ::GetDlgItem(Window::Handle(), kIdWizardLaunch);
}

void InstallWizard::ShowButton(InstallView::Button button, bool visible) {
    const HWND control = ButtonOf(button);
    ::ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    // Focus moves to a newly shown button, so Enter or Space presses it.
    if (visible) {
        ::SetFocus(control);
    }
}

std::wstring InstallWizard::FolderText() {
    // kIdWizardFolder is the id of folderEdit_'s box.
    return WindowText(::GetDlgItem(Window::Handle(), kIdWizardFolder));
}

void InstallWizard::SetFolderText(const std::wstring& text) {
    ::SetDlgItemTextW(Window::Handle(), kIdWizardFolder, text.c_str());
}

std::wstring InstallWizard::UninstallFolderText() {
    return WindowText(::GetDlgItem(Window::Handle(), kIdWizardUninstallFolder));
}

void InstallWizard::SetUninstallFolderText(const std::wstring& text) {
    ::SetDlgItemTextW(Window::Handle(), kIdWizardUninstallFolder, text.c_str());
}

bool InstallWizard::Checked(int id) const {
    return ::IsDlgButtonChecked(Window::Handle(), id) == BST_CHECKED;
}

void InstallWizard::SetChecked(int id, bool checked) {
    ::CheckDlgButton(Window::Handle(), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

InstallChoices InstallWizard::Choices() {
    // Same field order as SetChoices: desktop, quick launch, start menu, roaming, remove settings.
    return {Checked(kIdWizardDesktopIcon), Checked(kIdWizardQuickLaunchIcon),
            Checked(kIdWizardStartMenuIcon), Checked(kIdWizardRoaming),
            Checked(kIdWizardRemoveSettings)};
}

void InstallWizard::SetChoices(const InstallChoices& choices) {
    SetChecked(kIdWizardDesktopIcon, choices.desktopIcon);
    SetChecked(kIdWizardQuickLaunchIcon, choices.quickLaunchIcon);
    SetChecked(kIdWizardStartMenuIcon, choices.startMenuIcon);
    SetChecked(kIdWizardRoaming, choices.roaming);
    SetChecked(kIdWizardRemoveSettings, choices.removeSettings);
}

void InstallWizard::ShowSettingsLocation(const SettingsLocation& location) {
    ::SetDlgItemTextW(Window::Handle(), kIdWizardSettingsLocation, location.text.c_str());
    // Enabled marks whether the roaming box belongs on the page at all.
    ::EnableWindow(roaming_, location.roamingBoxVisible ? TRUE : FALSE);
    // Whether the folder box is visible tells whether the welcome page is up.
    const bool onWelcome = ::IsWindowVisible(::GetDlgItem(Window::Handle(), kIdWizardFolder));
    ::ShowWindow(roaming_,
                 advancedShown_ && onWelcome && location.roamingBoxVisible ? SW_SHOW : SW_HIDE);
}

void InstallWizard::SetErrorMessage(const std::wstring& text) {
    ::SetDlgItemTextW(Window::Handle(), kIdWizardErrorMessage, text.c_str());
}

void InstallWizard::SetCompletedLines(const std::vector<std::wstring>& lines) {
    ::SetDlgItemTextW(Window::Handle(), kIdWizardCompleted, LinesToText(lines).c_str());
}

// Invalidates and paints the wizard and all its children at once, instead of waiting for WM_PAINT
// from the queue.
void InstallWizard::Repaint() {
    ::RedrawWindow(Window::Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void InstallWizard::Close() {
    // Repeat calls do nothing, so WM_CLOSE and the Exit button can both reach this.
    if (closed_) {
        return;
    }
    closed_ = true;
    // Clearing the view also destroys its image list.
    folderView_.Clear();
    if (flow_ != nullptr) {
        flow_->OnClose();
    }
    ::ShowWindow(Window::Handle(), SW_HIDE);
    ::PostMessageW(Window::Handle(), WM_NULL, 0, 0);
}

void InstallWizard::SetTitle(const std::wstring& text) {
    ::SetWindowTextW(label1_, text.c_str());
}

void InstallWizard::ShowPleaseWait(bool visible) {
    // HWND_TOP lifts the box above the page controls it overlaps, and UpdateWindow paints it at
    // once.
    if (visible) {
        ::SetWindowPos(pleaseWait_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        ::UpdateWindow(pleaseWait_);
    } else {
        ::ShowWindow(pleaseWait_, SW_HIDE);
    }
}

void InstallWizard::ShowFolderView(const std::wstring& folder) {
    // ShowFolder rebuilds the list on every call, so showing the view again refreshes the files.
    folderView_.ShowFolder(folder);
    ::ShowWindow(folderView_.Handle(), SW_SHOW);
}

void InstallWizard::HideFolderView() {
    folderView_.Clear();
    ::ShowWindow(folderView_.Handle(), SW_HIDE);
}

// Drains queued messages without blocking. A WM_QUIT taken from the queue is posted again, so the
// outer loop still sees it.
void InstallWizard::ProcessMessages() {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

bool InstallWizard::ControlKeyDown() {
    // The high bit of GetKeyState is set while the key is held down.
    return (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

void InstallWizard::FilesDropped(HDROP drop) {
    const std::vector<std::wstring> paths = DroppedPaths(drop);
    ::DragFinish(drop);
    const bool onWelcome = ::IsWindowVisible(folderEdit_.Handle()) != FALSE;
    // A drop counts only on the welcome page and only its first path is used, and then only when
    // that path is an existing folder.
    if (!onWelcome || paths.empty()) {
        return;
    }
    const DWORD attributes = ::GetFileAttributesW(paths.front().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        folderEdit_.SetText(paths.front());
    }
}

} // namespace torvik::app
