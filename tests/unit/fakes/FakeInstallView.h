/*
 * Records what an install flow asks of its wizard window in plain public fields, so a test can
 * drive the flow and then read the page, button visibility, texts and choices it left. Each setter
 * only stores its argument, and each getter hands back what the test put in the fields beforehand.
 * That is how a test plays the user: it fills folderText, choices or controlDown before the flow
 * reads them. Counters such as repaints and messageRounds count calls, and pleaseWaitShown latches
 * once the wait sign has been on.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/InstallFlow.h"

namespace torvik::testing {

// The wizard's state as the flow left it.
class FakeInstallView : public InstallView {
public:
    Page page = Page::Welcome;
    // Only Install and ManualLink start out visible; any other button reads as hidden in Visible
    // until the flow shows it.
    std::map<Button, bool> buttons{{Button::Install, true}, {Button::ManualLink, true}};
    std::wstring folderText, uninstallFolderText, errorMessage;
    InstallChoices choices;
    SettingsLocation location{false, L""};
    std::vector<std::wstring> completedLines;
    int repaints = 0;
    bool closed = false;
    std::wstring title = L"Installation";
    bool pleaseWait = false;
    bool pleaseWaitShown = false; // it was on at some point
    std::wstring folderView;      // empty: hidden
    int messageRounds = 0;
    bool controlDown = false;

    void ShowPage(Page p) override { page = p; }
    void ShowButton(Button button, bool visible) override { buttons[button] = visible; }
    std::wstring FolderText() override { return folderText; }
    void SetFolderText(const std::wstring& text) override { folderText = text; }
    std::wstring UninstallFolderText() override { return uninstallFolderText; }
    void SetUninstallFolderText(const std::wstring& text) override { uninstallFolderText = text; }
    InstallChoices Choices() override { return choices; }
    void SetChoices(const InstallChoices& c) override { choices = c; }
    void ShowSettingsLocation(const SettingsLocation& l) override { location = l; }
    void SetErrorMessage(const std::wstring& text) override { errorMessage = text; }
    void SetCompletedLines(const std::vector<std::wstring>& lines) override {
        completedLines = lines;
    }
    void Repaint() override { ++repaints; }
    void Close() override { closed = true; }
    // A fixed handle, so a test can compare it with the owner passed on to dialogs or processes.
    WindowHandle Handle() override { return 9; }
    void SetTitle(const std::wstring& text) override { title = text; }
    void ShowPleaseWait(bool visible) override {
        pleaseWait = visible;
        // Stays true after the sign is hidden again, so a test can see a wait that was shown and
        // then cleared.
        pleaseWaitShown = pleaseWaitShown || visible;
    }
    void ShowFolderView(const std::wstring& folder) override { folderView = folder; }
    void HideFolderView() override { folderView.clear(); }
    void ProcessMessages() override { ++messageRounds; }
    bool ControlKeyDown() override { return controlDown; }
    // Test-side check, not part of InstallView: a button missing from the map counts as hidden.
    bool Visible(Button button) const {
        const auto it = buttons.find(button);
        return it != buttons.end() && it->second;
    }
};

} // namespace torvik::testing
