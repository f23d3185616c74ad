/*
 * Builds and runs the modal about window. Create makes a popup centred on the screen and fills its
 * labels from the facts and the user's locale date names. It loads the logo bitmap from the
 * executable's resources and places every control in design units scaled for the screen. ShowModal
 * focuses Close and runs a modal loop over the window. HandleMessage turns shortcut keys into
 * opening the settings folder or raising one of the two bug report tests, and IDCANCEL destroys
 * the window.
 */
#include "app/AboutWindow.h"

#include "app/Controls.h"
#include "app/MessageLoop.h"
#include "app/ModalLoop.h"
#include "common/Error.h"
#include "common/Text.h"
#include "platform/win32/Win32Locale.h"
#include "ui/AboutTexts.h"

namespace torvik::app {
namespace {

constexpr int kClientWidth = 380, kClientHeight = 250;
constexpr int kIdWebsite = 301;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The user's date and time separators and short month names.
LocaleDateNames UserDateNames() {
    LocaleDateNames names;
    // Only the first character of each locale separator is kept.
    names.dateSeparator = win32::UserLocaleText(LOCALE_SDATE, L"/").front();
    names.timeSeparator = win32::UserLocaleText(LOCALE_STIME, L":").front();
    // The twelve abbreviated month name constants follow one another, so adding m walks through
    // January to December. Each month's current name is passed as the fallback.
    for (int m = 0; m < 12; ++m) {
        names.shortMonths[m] =
            win32::UserLocaleText(LOCALE_SABBREVMONTHNAME1 + m, names.shortMonths[m].c_str());
    }
    return names;
}

} // namespace

bool AboutWindow::Create(HWND owner) {
    const DpiScale px = ScreenScale();
    // px scales the 380 by 250 design size to the screen's DPI.
    if (!CreateCentred(L"TorvikAbout", kStyle, kExStyle, kAboutCaption, px(kClientWidth),
                       px(kClientHeight), owner)) {
        return false;
    }
    const std::wstring versionText = AboutVersionText(facts_.version, facts_.programDate,
                                                      facts_.installationDate, UserDateNames());
    // Create fails as soon as any one control cannot be created, and the later ones are not
    // attempted.
    if (!title_.Create(Handle(), L"Updater 1.0") ||
        !copyright_.Create(Handle(), WithYear(kCopyrightLine, facts_.year)) ||
        !version_.Create(Handle(), JoinLines(TextToLines(versionText))) ||
        !user_.Create(Handle(), AboutUserText(facts_.userName, facts_.administrator)) ||
        !website_.Create(Handle(), L"<x>" + facts_.siteRoot, kIdWebsite) ||
        !close_.Create(Handle(), L"Close", IDCANCEL, BS_DEFPUSHBUTTON)) {
        return false;
    }
    // Held in logoBitmap_ because the static control shows the bitmap without owning it, so the
    // bitmap must live as long as the window does.
    logoBitmap_.reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), L"AboutLogo",
                                                        IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    logo_ = CreateChild(L"STATIC", kChildStyle | SS_BITMAP, Handle(), L"", 0);
    ::SendMessageW(logo_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logoBitmap_.get()));
    // The logo on the left, the texts beside it, the web address below both.
    constexpr int kTextLeft = 96, kTextWidth = kClientWidth - kTextLeft - 16;
    // With kTextLeft 96, the text column is 380 - 96 - 16 = 268 units wide, and the 64-unit logo
    // sits in the 16-unit margin to its left.
    PlaceDesigned(logo_, 16, 16, 64, 64);
    PlaceDesigned(title_.Handle(), kTextLeft, 14, kTextWidth, 20);
    PlaceDesigned(copyright_.Handle(), kTextLeft, 40, kTextWidth, 20);
    PlaceDesigned(version_.Handle(), kTextLeft, 72, kTextWidth, 54);
    PlaceDesigned(user_.Handle(), kTextLeft, 134, kTextWidth, 20);
    PlaceDesigned(website_.Handle(), 16, 172, kClientWidth - 32, 20);
    PlaceDesigned(close_.Handle(), kClientWidth - 100, kClientHeight - 40, 84, 28);
    // The address opened is the site root followed by "?ref=" and the application id, for example
    // the root then "?ref=updater". Nothing happens when no opener was given.
    website_.onClick = [this] {
        if (starts_.openAddress) {
            starts_.openAddress(facts_.siteRoot + L"?ref=" + facts_.appId);
        }
    };
    close_.onClick = [this] { ::DestroyWindow(Handle()); };
    return true;
}

void AboutWindow::ShowModal(HWND owner) {
    ::SetFocus(close_.Handle());
    RunModal(Handle(), owner);
}

LRESULT AboutWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A key not recognised returns 0 without reaching Window::HandleMessage. A recognised key
    // returns 1.
    if (msg == kWmShortcutKey) {
        switch (AboutKeyOf(true, static_cast<wchar_t>(wParam))) {
        case AboutKey::OpenSettingsFolder:
            if (starts_.openFolder) {
                starts_.openFolder(facts_.settingsFolder);
            }
            return 1;
        case AboutKey::BugReportTest:
            // Handled as any failure inside a window: the crash report.
            throw TorvikError(kBugReportTest);
        case AboutKey::WorkerBugReportTest:
            // The thread ends at once: waiting for an earlier one is short.
            bugReportWorker_ = std::make_unique<WorkerThread>(
                [] { throw TorvikError(kWorkerBugReportTest); }, kBugReportTestThread);
            return 1;
        case AboutKey::None:
            return 0;
        }
    }
    return Window::HandleMessage(msg, wParam, lParam);
}

// Only IDCANCEL is handled. Any other command id returns false.
bool AboutWindow::OnCommand(int id, int /*code*/, HWND /*control*/) {
    if (id == IDCANCEL) {
        ::DestroyWindow(Handle());
        return true;
    }
    return false;
}

} // namespace torvik::app
