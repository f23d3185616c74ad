// The main window while a scan of many programs runs: it keeps answering,
// the please-wait panel's spinner turns, and the panel's cancel stops the
// scan of a check, which then sends and publishes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>
#include <set>
#include <string>

#include "GeneratedPrograms.h"
#include "UpdaterProcess.h"
#include "app/MainWindowIds.h"

namespace torvik::e2e {
namespace {

// Enough executables that a first scan, reading each version resource,
// lasts seconds under Wine.
constexpr int kPrograms = 1500;
constexpr DWORD kScanTimeoutMs = 120000;

class BusyWindowE2E : public ::testing::Test {
protected:
    // One profile for both tests.
    static void SetUpTestSuite() {
        ::CoInitialize(nullptr);
        programs = std::make_unique<GeneratedPrograms>(
            L"Torvik Busy", FixturesFolder() + L"\\scanfix_app.exe", kPrograms);
    }
    static void TearDownTestSuite() {
        programs.reset();
        ::CoUninitialize();
    }
    void SetUp() override {
        ASSERT_TRUE(programs->Made());
        exe = UpdaterExe();
        // No cached versions: the scan reads every executable. No stored
        // reply: nothing is applied after it.
        ::DeleteFileW(BesideUpdater(L"updater_cache.db").c_str());
        ::DeleteFileW(BesideUpdater(L"updater_lastreply.ini").c_str());
    }
    void TearDown() override { ::DeleteFileW(BesideUpdater(L"updater_cache.db").c_str()); }
    std::wstring BesideUpdater(const wchar_t* name) const {
        return exe.substr(0, exe.find_last_of(L'\\') + 1) + name;
    }
    static int OurRows(HWND window) {
        int ours = 0;
        for (const auto& row : ListViewRows(ControlById(window, app::kIdProgramList), 1)) {
            ours += programs->IsOurs(row[0]);
        }
        return ours;
    }

    static inline std::unique_ptr<GeneratedPrograms> programs;
    std::wstring exe;
};

TEST_F(BusyWindowE2E, TheWindowAnswersWhileItScans) {
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    UpdaterProcess updater(exe, L"");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const HWND status = ::FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
    // The please-wait panel's spinner (the panel without a caption, hidden
    // until a check shows it): its one-character label.
    const HWND body = FindDescendant(FindDescendant(window, L"TorvikCaptionPanel", L""),
                                     L"TorvikCaptionPanelBody", L"");
    HWND spinner = nullptr;
    for (HWND label = ::FindWindowExW(body, nullptr, L"STATIC", nullptr);
         label != nullptr && spinner == nullptr;
         label = ::FindWindowExW(body, label, L"STATIC", nullptr)) {
        spinner = TextOf(label).size() == 1 ? label : nullptr;
    }
    ASSERT_NE(spinner, nullptr);
    std::set<std::wstring> spins;
    // The scan starts a second after the window shows and ends with the
    // count in the status bar.
    const Probes probes = ProbeWhile(
        window,
        [&] {
            spins.insert(TextOf(spinner));
            return TextOf(status).find(L"found") == std::wstring::npos;
        },
        kScanTimeoutMs);
    // The scan's waits turn the spinner, so that the first check of a new
    // computer, which scans at length, does not look hung.
    EXPECT_GE(spins.size(), 2u) << "the spinner stood still while the scan ran";
    EXPECT_NE(TextOf(status).find(L"programs found."), std::wstring::npos) << TextOf(status);
    EXPECT_EQ(probes.unanswered, 0) << "of " << probes.sent << " messages sent while it scanned";
    EXPECT_GT(probes.sent, 0);
    EXPECT_EQ(OurRows(window), kPrograms);
    EXPECT_EQ(updater.Close(), 0u);
}

TEST_F(BusyWindowE2E, CancelStopsTheScanOfACheck) {
    // No service is needed: a check that went on past the scan would
    // publish the programs (and report the missing service).
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
    UpdaterProcess updater(exe, L"/local_url2 /autorun");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // The please-wait panel is the one without a caption. Every text read
    // from the window waits for the scan's next turn of its message loop:
    // the click goes first, so that it lands while the scan runs.
    const HWND panel = WaitForPanel(window, L"");
    ASSERT_NE(panel, nullptr);
    const HWND cancel = FindDescendant(panel, L"BUTTON", L"cancel");
    ASSERT_NE(cancel, nullptr);
    const HWND start = ControlById(window, app::kIdStart);
    EXPECT_FALSE(::IsWindowEnabled(start));
    ClickButton(cancel);
    EXPECT_NE(FindDescendant(panel, L"STATIC", L"Building programs list"), nullptr);

    const Probes probes = ProbeWhile(
        window, [start] { return !::IsWindowEnabled(start); }, kScanTimeoutMs);
    // A box left open would hold the check: name it in the failure.
    const HWND box = WaitForBox(updater.Id(), L"", 2000);
    const std::wstring boxText = box != nullptr ? BoxText(box) : L"";
    EXPECT_TRUE(::IsWindowEnabled(start)) << boxText;
    EXPECT_EQ(TextOf(start), L" Start");
    EXPECT_FALSE(::IsWindowVisible(panel));
    EXPECT_EQ(probes.unanswered, 0)
        << "of " << probes.sent << " messages sent until the check ended";
    EXPECT_EQ(OurRows(window), 0) << "a cancelled scan publishes nothing";
    EXPECT_EQ(box, nullptr) << "nothing was sent, yet a box shows: " << boxText;
    EXPECT_EQ(updater.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
