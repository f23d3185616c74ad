/*
 * Checks that RunStartup calls its injected steps in a fixed order and stops early when it must.
 * Every step lambda appends its name to calls, so the whole order can be compared in one
 * assertion. The single-instance check falls between "install?" and "window". It records the
 * process start time from the fake clock.
 */
#include <gtest/gtest.h>

#include "fakes/AppFixture.h"
#include "inventory/Startup.h"

namespace torvik {
namespace {

using namespace torvik::testing;

// AppFixture supplies the fake processes, arguments, Folders() and RunFrom used here. The fields
// below record what the steps saw.
struct StartupFixture : AppFixture {
    FakeDesktop desktop;
    FakeMutexes mutexes;
    FakeClock clock;
    std::vector<std::string> calls;
    std::vector<std::wstring> installParams;
    bool installerTakesOver = false;

    StartupSteps Steps() {
        StartupSteps s;
        s.installCrashHandling = [this] { calls.push_back("crash"); };
        s.loadInstallerFunctions = [this] { calls.push_back("msi"); };
        s.initializeCom = [this] { calls.push_back("com"); };
        s.removeUpgradeLeftovers = [this] { calls.push_back("upgrade"); };
        // The four installation values are kept in the order received, so the test can compare
        // them as one vector.
        s.setInstallationParameters = [this](auto& folder, auto& exe, auto& name, auto& company) {
            calls.push_back("params");
            installParams = {folder, exe, name, company};
        };
        s.checkInstallation = [this] {
            calls.push_back("install?");
            // Returning true tells RunStartup that the installer handles this run, and the program
            // ends there.
            return installerTakesOver;
        };
        s.runMainWindow = [this] {
            calls.push_back("window");
            return 0;
        };
        return s;
    }
    int Run() {
        SettingsTransfer transfer(Folders(), nullptr);
        SingleInstance instance(desktop, mutexes, processes, args);
        // Each Run builds a new SettingsTransfer and SingleInstance, so the mutexes and windows
        // seen are those of this fixture only.
        return RunStartup(Folders(), clock, transfer, instance, Steps());
    }
};

TEST(Startup, RunsTheStepsInOrder) {
    StartupFixture f;
    f.RunFrom(L"C:\\Tools\\X\\updater.exe");
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"crash", "msi", "com", "upgrade", "params",
                                                 "install?", "window"}));
    // The values are the install folder, the executable's file name taken from the run path, the
    // program title and the company name.
    EXPECT_EQ(f.installParams,
              (std::vector<std::wstring>{L"C:\\Program Files (x86)\\Torvik Software\\",
                                         L"updater.exe", L"Torvik Updater", L"Torvik Software"}));
    // The mutex is created only after every step before the window has run, and it is named after
    // "updater.exe".
    EXPECT_EQ(f.mutexes.created, std::vector<std::wstring>{L"Global\\UPDATER.EXE"});
    // The start time is taken from the injected clock, so the test can compare it exactly.
    EXPECT_EQ(ProcessStartTime(), f.clock.now);
}

TEST(Startup, InstallationRunOrSecondInstanceEndsWithoutWindow) {
    StartupFixture installing;
    installing.RunFrom(L"C:\\Tools\\X\\updater.exe");
    installing.installerTakesOver = true;
    EXPECT_EQ(installing.Run(), 0);
    // With the installer taking over, "install?" is the last step and no mutex is created, so the
    // single-instance check comes after it.
    EXPECT_EQ(installing.calls.back(), "install?");
    EXPECT_TRUE(installing.mutexes.created.empty());

    StartupFixture second;
    second.RunFrom(L"C:\\Tools\\X\\updater.exe");
    second.desktop.topWindows = {{L"TFormMain", L"Torvik Updater", 9}};
    EXPECT_EQ(second.Run(), 0);
    // A running TFormMain window with the title stops startup after "install?". Handle 9 is
    // activated, and the run still returns 0.
    EXPECT_EQ(second.calls.back(), "install?");
    EXPECT_EQ(second.desktop.activated, std::vector<WindowHandle>{9});
}

} // namespace
} // namespace torvik
