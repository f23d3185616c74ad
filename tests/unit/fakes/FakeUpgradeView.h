/*
 * Keeps the upgrade window's state in public fields: the text of each slot, status colour, page,
 * notes, bar positions, and which buttons and parts have been shown. Each setter stores or latches
 * its argument, and Text, CheckBar and IsVisible read those fields back, so the flow under test
 * sees what it wrote. Errors and questions are appended in order, and every question gets the same
 * answerYes.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/UpgradeFlow.h"

namespace torvik::testing {

// The upgrade window as state: its texts, page, bars and what it was asked
// to show; questions answered from a script.
class FakeUpgradeView : public UpgradeView {
public:
    // Only Title starts with a text, holding a %program_name% placeholder; every other slot reads
    // as empty until set.
    std::map<UpgradeText, std::wstring> texts{{UpgradeText::Title, L"LiveUpdate - %program_name%"}};
    uint32_t statusColour = 0;
    UpgradePage page = UpgradePage::Status;
    std::wstring notes;
    // manualDownloadShown starts true, so a false means the flow hid the link.
    bool statusLabelShown = false, manualDownloadShown = true, checkBarShown = false;
    // A downloadBar of -1 means the download bar was never set.
    int checkBar = 0, downloadBar = -1;
    bool timerRunning = false, downloadButton = false, installButton = false;
    bool visible = false, hidden = false, closed = false;
    std::vector<std::wstring> errors, questions;
    bool answerYes = true;

    std::wstring Text(UpgradeText which) const override {
        const auto it = texts.find(which);
        return it == texts.end() ? L"" : it->second;
    }
    void SetText(UpgradeText which, const std::wstring& text) override { texts[which] = text; }
    void SetStatusColour(uint32_t colorRef) override { statusColour = colorRef; }
    void ShowPage(UpgradePage shown) override { page = shown; }
    void SetNotes(const std::wstring& text) override { notes = text; }
    void FitNotes() override {}
    void ShowStatusLabel() override { statusLabelShown = true; }
    void ShowManualDownload(bool shown) override { manualDownloadShown = shown; }
    void SetCheckBar(int position) override { checkBar = position; }
    int CheckBar() const override { return checkBar; }
    void ShowCheckBar(bool shown) override { checkBarShown = shown; }
    void SetDownloadBar(int position) override { downloadBar = position; }
    void StartCheckTimer(bool running) override { timerRunning = running; }
    void ShowDownloadButton() override { downloadButton = true; }
    void ShowInstallButton() override { installButton = true; }
    void FocusClose() override {}
    bool IsVisible() const override { return visible; }
    void ShowWindow() override { visible = true; }
    // hidden and closed stay set even after ShowWindow makes the window visible again, so a test
    // can tell how it went away.
    void HideWindow() override {
        visible = false;
        hidden = true;
    }
    void CloseWindow() override {
        visible = false;
        closed = true;
    }
    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    bool AskYesNo(const std::wstring& question) override {
        questions.push_back(question);
        return answerYes;
    }
};

} // namespace torvik::testing
