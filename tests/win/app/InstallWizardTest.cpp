#include <windows.h>

#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "app/InstallWizard.h"

namespace torvik::app {
namespace {

bool Visible(HWND wizard, int id) {
    return ::IsWindowVisible(::GetDlgItem(wizard, id)) != FALSE;
}

TEST(InstallWizardTest, EachPageShowsItsOwnControls) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    wizard.SetFolderText(L"C:\\Tools\\X");
    wizard.SetErrorMessage(L"Could not create destination path");
    wizard.SetCompletedLines({L"", L"Installation completed.", L""});
    wizard.SetUninstallFolderText(L"C:\\Tools\\X\\");

    using Page = InstallView::Page;
    const struct {
        Page page;
        int shown; // a control only this page shows
        const wchar_t* shot;
    } pages[] = {
        {Page::Welcome, kIdWizardFolder, L"install_page_welcome"},
        {Page::Installing, 0, L"install_page_installing"},
        {Page::Error, kIdWizardErrorMessage, L"install_page_error"},
        {Page::Completed, kIdWizardCompleted, L"install_page_completed"},
        {Page::Uninstall, kIdWizardUninstallFolder, L"install_page_uninstall"},
    };
    const int pageControls[] = {kIdWizardFolder, kIdWizardErrorMessage, kIdWizardCompleted,
                                kIdWizardUninstallFolder};
    for (const auto& p : pages) {
        wizard.ShowPage(p.page);
        for (const int id : pageControls) {
            EXPECT_EQ(Visible(hwnd, id), id == p.shown) << static_cast<int>(p.page) << " " << id;
        }
        // The settings' place shows only after "advanced >>".
        EXPECT_FALSE(Visible(hwnd, kIdWizardSettingsLocation));
        wintest::SaveWindowShot(hwnd, p.shot);
    }
    // Boxes as the wizard first shows them.
    const InstallChoices choices = wizard.Choices();
    EXPECT_TRUE(choices.desktopIcon);
    EXPECT_FALSE(choices.quickLaunchIcon);
    EXPECT_TRUE(choices.startMenuIcon);
    EXPECT_FALSE(choices.roaming);
}

TEST(InstallWizardTest, UninstallModeSwapsTheButtons) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", true});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    wizard.UnInstall();
    EXPECT_TRUE(Visible(hwnd, kIdWizardUninstall));
    EXPECT_FALSE(Visible(hwnd, kIdWizardInstall));
    EXPECT_FALSE(Visible(hwnd, kIdWizardUninstallLink));
    EXPECT_TRUE(Visible(hwnd, kIdWizardUninstallFolder));
}

} // namespace
} // namespace torvik::app
