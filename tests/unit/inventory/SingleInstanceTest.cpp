/*
 * Checks when a starting program may go on running and when it must give way to a copy that is
 * already running. Each test builds a SingleInstance over fake desktop, mutex and process
 * services, then calls SetSingleInstanceApp. True means this instance continues and has created
 * its mutex. False means a running main window was found, messaged and activated. A mutex that
 * already exists, with no window found, ends the process with ProcessExited.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "fakes/FakePlatform.h"
#include "inventory/SingleInstance.h"

namespace torvik {
namespace {

using namespace torvik::testing;

// Make sets the title on every instance because SetSingleInstanceApp throws TorvikError while the
// title is unset or empty (see TitleMustBeSetFirst).
struct InstanceFixture {
    FakeDesktop desktop;
    FakeMutexes mutexes;
    FakeProcesses processes;
    CommandLine args;
    SingleInstance Make() {
        SingleInstance instance(desktop, mutexes, processes, args);
        instance.SetTitle(L"Torvik Updater");
        return instance;
    }
};

TEST(SingleInstance, FirstInstanceTakesTheMutexNamedAfterItsExecutable) {
    InstanceFixture f;
    f.processes.exePath = L"C:\\Tools\\My Updater.exe";
    EXPECT_TRUE(f.Make().SetSingleInstanceApp());
    // The mutex name is the executable's file name in upper case after "Global\\": "C:\\Tools\\My
    // Updater.exe" gives "Global\\MY UPDATER.EXE", and the space is kept.
    EXPECT_EQ(f.mutexes.created, std::vector<std::wstring>{L"Global\\MY UPDATER.EXE"});
}

TEST(SingleInstance, RunningWindowIsActivatedAndThisInstanceEnds) {
    InstanceFixture f;
    // A message box captioned with the title comes first and is passed over.
    f.desktop.topWindows = {{L"#32770", L"Torvik Updater", 7},
                            {L"TFormMain", L"Torvik Updater", 42}};
    // Only the TFormMain window with the exact title counts, so handle 7 is skipped. Handle 42
    // receives message 0x0402 once and is activated, and no mutex is taken because this instance
    // is to end.
    EXPECT_FALSE(f.Make().SetSingleInstanceApp());
    ASSERT_EQ(f.desktop.sent.size(), 1u);
    EXPECT_EQ(f.desktop.sent[0], std::make_pair(WindowHandle{42}, 0x0402u));
    EXPECT_EQ(f.desktop.activated, std::vector<WindowHandle>{42});
    EXPECT_TRUE(f.mutexes.created.empty());
}

TEST(SingleInstance, WindowsOfOtherClassesOrTitlesAreNotTheRunningInstance) {
    const FakeDesktop::TopWindow others[] = {
        {L"#32770", L"Torvik Updater", 7},      // a box of the running copy, or of an installer
        {L"TorvikAbout", L"Torvik Updater", 8}, // any other window of the program
        {L"TFormMain", L"", 9},                 // the main window before its first show
        {L"TFormMain", L"torvik updater", 10},  // the title is compared exactly
    };
    // A fresh fixture for each window keeps one case's sent messages and created mutexes from
    // leaking into the next.
    for (const auto& other : others) {
        InstanceFixture f;
        f.desktop.topWindows = {other};
        EXPECT_TRUE(f.Make().SetSingleInstanceApp()) << other.handle;
        EXPECT_TRUE(f.desktop.sent.empty()) << other.handle;
        // No exePath is set here, so the name comes from the fake's default path.
        EXPECT_EQ(f.mutexes.created, std::vector<std::wstring>{L"Global\\UPDATER.EXE"})
            << other.handle;
    }
}

TEST(SingleInstance, StartingInstanceIsFoundByItsMutex) {
    InstanceFixture f;
    f.mutexes.existing.insert(L"Global\\UPDATER.EXE");
    f.processes.exePath = L"C:\\Tools\\updater.exe";
    auto instance = f.Make();
    // A second instance still starting has no window yet, so only its mutex betrays it. The call
    // then ends the process with code 0 instead of returning.
    try {
        instance.SetSingleInstanceApp();
        FAIL() << "the process must end";
    } catch (const ProcessExited& e) {
        EXPECT_EQ(e.code, 0u);
    }
    // Another file name is another mutex.
    f.processes.exePath = L"C:\\Tools\\updater2.exe";
    // "updater2.exe" gives "Global\\UPDATER2.EXE", which is not in the existing set, so this call
    // succeeds.
    EXPECT_TRUE(f.Make().SetSingleInstanceApp());
}

TEST(SingleInstance, NomutexSkipsEveryCheck) {
    InstanceFixture f;
    f.args = CommandLine({L"/nomutex"});
    f.desktop.topWindows = {{L"TFormMain", L"Torvik Updater", 42}};
    f.mutexes.existing.insert(L"Global\\UPDATER.EXE");
    // With "/nomutex" the call returns true at once: no window is searched for and messaged, and
    // no mutex is created, even though both would match.
    EXPECT_TRUE(f.Make().SetSingleInstanceApp());
    EXPECT_TRUE(f.desktop.sent.empty());
    EXPECT_TRUE(f.mutexes.created.empty());
}

TEST(SingleInstance, TitleMustBeSetFirst) {
    InstanceFixture f;
    SingleInstance instance(f.desktop, f.mutexes, f.processes, f.args);
    EXPECT_THROW(instance.SetSingleInstanceApp(), TorvikError);
    instance.SetTitle(L"");
    EXPECT_THROW(instance.SetSingleInstanceApp(), TorvikError);
}

} // namespace
} // namespace torvik
