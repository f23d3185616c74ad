#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "WinTestSupport.h"
#include "app/AboutWindow.h"
#include "app/CrashHandling.h"
#include "app/MessageLoop.h"
#include "common/Error.h"
#include "common/Text.h"
#include "common/WorkerThreads.h"
#include "inventory/WorkerThread.h"

namespace torvik::app {
namespace {

std::wstring Field(const MultipartFields& form, const std::wstring& name) {
    for (const auto& f : form.TextFields()) {
        if (f.name == name) {
            return f.value;
        }
    }
    return L"(missing)";
}

std::wstring ClipboardText() {
    std::wstring text;
    if (::OpenClipboard(nullptr)) {
        if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(::GlobalLock(data));
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
    }
    return text;
}

// Crash handling as the program installs it, with the posts recorded
// instead of sent and the routes put back afterwards.
class CrashHandlingTest : public ::testing::Test {
protected:
    CrashHandlingTest() {
        handling.SetReportUrl(L"http://127.0.0.1:1/AppException.aspx");
        RouteErrorsTo(&handling);
    }
    ~CrashHandlingTest() override {
        RouteErrorsTo(nullptr);
        for (CrashDialog* dialog : handling.OpenDialogs()) {
            ::DestroyWindow(dialog->Handle());
        }
    }
    std::vector<MultipartFields> Sent() {
        const std::lock_guard lock(mutex);
        return sent;
    }

    std::mutex mutex;
    std::vector<MultipartFields> sent;
    CrashHandling handling{{L"1.0.0.67", [] { return std::vector<std::wstring>{L"hunter2"}; },
                            [this](const std::wstring& url, MultipartFields form) {
                                EXPECT_EQ(url, L"http://127.0.0.1:1/AppException.aspx");
                                const std::lock_guard lock(mutex);
                                sent.push_back(std::move(form));
                            }}};
};

TEST_F(CrashHandlingTest, AWorkerFailureIsReportedOnceWithTheMainStackAndShownOnTheMainThread) {
    // Another worker, waiting meanwhile: its stack goes with the report.
    const HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread icons([release] {
        const WorkerThreadName name(L"TThreadIcons");
        ::WaitForSingleObject(release, 30000);
    });
    while (NamedWorkers().empty()) {
        ::Sleep(1);
    }
    WorkerThread scan([] { throw TorvikError(L"Disk full, password hunter2"); }, L"TThreadScan");
    ASSERT_TRUE(wintest::PumpUntil([&] { return handling.OpenDialogs().size() == 1; }, 20000));
    scan.Join();
    ::SetEvent(release);
    icons.join();
    ::CloseHandle(release);

    const std::vector<MultipartFields> forms = Sent();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(Field(forms[0], L"Application"), L"win_tests.exe");
    EXPECT_EQ(Field(forms[0], L"Build"), L"1.0.0.67");
    EXPECT_EQ(Field(forms[0], L"Exception"), L"Disk full, password *****");
    const std::vector<std::wstring> report = TextToLines(Field(forms[0], L"ExceptionReport"));
    ASSERT_GT(report.size(), 20u);
    EXPECT_EQ(report[0], L"Main thread Id: " + std::to_wstring(::GetCurrentThreadId()));
    EXPECT_NE(report[1], L"Exception thread Id: " + std::to_wstring(::GetCurrentThreadId()));
    EXPECT_EQ(report[3], L"[TThreadScan]");
    const auto mainBlock = std::find(report.begin(), report.end(), L"[main thread]");
    ASSERT_NE(mainBlock, report.end()) << "the main thread's stack follows the worker's";
    const auto mainEnd = std::find(mainBlock, report.end(), L"");
    EXPECT_TRUE(std::any_of(mainBlock + 1, mainEnd, [](const std::wstring& frame) {
        return frame.find(L"] win_tests.exe+") != std::wstring::npos;
    })) << "the main thread is waiting inside the test's own code";
    const auto iconsBlock = std::find(report.begin(), report.end(), L"[TThreadIcons]");
    ASSERT_NE(iconsBlock, report.end()) << "every other worker's stack follows";
    EXPECT_GT(iconsBlock, mainBlock);
    EXPECT_EQ(std::count(report.begin(), report.end(), L"[TThreadScan]"), 1);
    EXPECT_NE(std::find(report.begin(), report.end(), L"Exception class: torvik::TorvikError"),
              report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), L"Application title: Torvik Updater"),
              report.end());
    EXPECT_EQ(Field(forms[0], L"ExceptionReport").find(L"hunter2"), std::wstring::npos);

    CrashDialog& dialog = *handling.OpenDialogs().front();
    EXPECT_EQ(WindowText(dialog.Handle()), L"TorvikExcept");
    EXPECT_EQ(WindowText(dialog.TextMemo()), L"Disk full, password *****");
    const std::wstring details = WindowText(dialog.DetailsMemo());
    EXPECT_EQ(details.rfind(L"Disk full, password *****\r\n", 0), 0u);
    EXPECT_EQ(::GetFocus(), dialog.DetailsMemo());
    wintest::SaveWindowShot(dialog.Handle(), L"crash_dialog");

    ::SendMessageW(dialog.Handle(), kWmShortcutKey, 'C', 0);
    EXPECT_EQ(ClipboardText(), details);
    ::SendMessageW(dialog.Handle(), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(handling.OpenDialogs().empty());
    EXPECT_EQ(handling.Reporter().OpenDialogs(), 0);
}

TEST_F(CrashHandlingTest, CtrlBOnTheAboutWindowReportsBugReportTestAndTheWindowStays) {
    AboutFacts facts;
    facts.appId = L"updater";
    facts.version = L"1.0.0.67";
    facts.programDate = 46000.5;
    facts.installationDate = 46001.25;
    facts.userName = L"tester";
    facts.year = 2026;
    facts.siteRoot = L"http://127.0.0.1:1245/";
    AboutWindow about(facts);
    ASSERT_TRUE(about.Create(nullptr));
    ::ShowWindow(about.Handle(), SW_SHOW);
    EXPECT_EQ(WindowText(about.Handle()), L"About Torvik Updater");
    EXPECT_EQ(WindowText(about.CopyrightLabel()), L"Copyright (c) 2009-2026 Torvik Software");
    EXPECT_EQ(WindowText(about.UserLabel()).rfind(L"user tester (", 0), 0u);
    EXPECT_EQ(WindowText(about.VersionLabel()).rfind(L"1.0.0.67\r\nProgram Date : ", 0), 0u);
    wintest::SaveWindowShot(about.Handle(), L"about_window");

    ::SendMessageW(about.Handle(), kWmShortcutKey, 'B', 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Field(Sent()[0], L"Exception"), L"bug report test");
    const std::vector<std::wstring> report = TextToLines(Field(Sent()[0], L"ExceptionReport"));
    EXPECT_EQ(report[3], L"[main thread]");
    EXPECT_EQ(std::count(report.begin(), report.end(), L"[main thread]"), 1);
    EXPECT_TRUE(::IsWindow(about.Handle())) << "the about window stays open";
    EXPECT_EQ(handling.OpenDialogs().size(), 1u);
    ::DestroyWindow(about.Handle());
}

} // namespace
} // namespace torvik::app
