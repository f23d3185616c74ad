#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Controls.h"
#include "app/LinkLabel.h"
#include "app/Window.h"
#include "inventory/WorkerThread.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::app {

// What the about window shows, gathered by its opener.
struct AboutFacts {
    std::wstring appId;          // "updater": the web address's "?ref="
    std::wstring version;        // the version text of the running executable
    double programDate = 0;      // the executable's build time
    double installationDate = 0; // its file's last write; 0 when unknown
    std::wstring userName;
    bool administrator = false;
    int year = 0;
    std::wstring settingsFolder;
    std::wstring siteRoot;
};

// "About Torvik Updater": title, copyright line, version and dates, user,
// the web address and "Close" (also Esc), centred on the screen. Ctrl+S
// opens the settings folder; Ctrl+B raises "bug report test", which goes to
// the crash report like any failure in a window; Ctrl+T raises its worker
// thread form in a TThreadBugReportTest, reported like any worker's failure.
class AboutWindow : public Window {
public:
    // How the window opens the web address and the settings folder; either
    // may be left empty.
    struct Starts {
        std::function<void(const std::wstring& address)> openAddress;
        std::function<void(const std::wstring& folder)> openFolder;
    };
    explicit AboutWindow(AboutFacts facts, Starts starts = {})
        : facts_(std::move(facts)), starts_(std::move(starts)) {}
    bool Create(HWND owner);
    void ShowModal(HWND owner);

    HWND VersionLabel() const { return version_.Handle(); }
    HWND UserLabel() const { return user_.Handle(); }
    HWND CopyrightLabel() const { return copyright_.Handle(); }
    HWND WebsiteLabel() const { return website_.Handle(); }
    HWND Logo() const { return logo_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    AboutFacts facts_;
    Starts starts_;
    Label title_, copyright_, version_, user_;
    LinkLabel website_;
    Button close_;
    HWND logo_ = nullptr;
    win32::UniqueBitmap logoBitmap_;
    // The last Ctrl+T's thread; waited for when the window goes.
    std::unique_ptr<WorkerThread> bugReportWorker_;
};

inline constexpr wchar_t kAboutCaption[] = L"About Torvik Updater";
// The copyright line; "[year]" becomes the current year.
inline constexpr wchar_t kCopyrightLine[] = L"Copyright (c) 2009-[year] Torvik Software";

} // namespace torvik::app
