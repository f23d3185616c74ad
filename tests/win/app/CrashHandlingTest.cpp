/*
 * Tests crash handling as the program installs it: errors are routed to one CrashHandling whose
 * post callbacks record each multipart form instead of sending it. A failure on a worker or on the
 * main thread yields one form. Its report lists the thread ids, then blocks of frame lines, each
 * headed by a thread name and ended by an empty line, and a dialog then opens on the main thread.
 * Faults given to ReportFault are sent at once on the calling thread, with no dialog. Reports
 * raised before the report URL is set are held up to a bound. Block and HasFrameIn read the report
 * by matching frame offsets against the addresses of this file's functions.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include "WinTestSupport.h"
#include "app/AboutWindow.h"
#include "app/CrashHandling.h"
#include "app/MessageLoop.h"
#include "common/Error.h"
#include "common/ProcessFlags.h"
#include "common/Text.h"
#include "common/WorkerThreads.h"
#include "inventory/WorkerThread.h"
#include "platform/win32/UnhandledFaults.h"
#include "platform/win32/UniqueHandle.h"
#include "protocol/Cipher.h"
#include "service/Endpoints.h"
#include "support/ExceptionReport.h"

namespace torvik::app {
namespace {

// Returns "(missing)" when no text field has the name, so an absent field fails a comparison
// instead of matching an empty value.
std::wstring Field(const MultipartFields& form, const std::wstring& name) {
    for (const auto& f : form.TextFields()) {
        if (f.name == name) {
            return f.value;
        }
    }
    return L"(missing)";
}

// The raising functions of the tests: kept apart, so that their frames
// show where a failure was raised.
[[gnu::noinline]] void RaiseDiskFull() {
    // Kept out of line so that it has a frame of its own, which the tests look for in the reports.
    throw TorvikError(L"Disk full where it was raised");
}

// Whether a code address lies inside fn: within the function's first
// bytes, which hold its call of the throw (no symbols needed).
bool Within(uintptr_t address, void (*fn)()) {
    // Start is excluded: a throw site or return address lies after the entry. With fn at 0x401000,
    // 0x401050 counts and 0x401200 does not.
    const auto start = reinterpret_cast<uintptr_t>(fn);
    return address > start && address < start + 0x200;
}

// Whether the frame lines ("[address] module+offset ...") hold one inside fn.
bool HasFrameIn(const std::vector<std::wstring>& frames, void (*fn)()) {
    // The module's base at run time. The hex offset after "win_tests.exe+" is added to it. Offset
    // 0x1A2B with base 0x400000 gives 0x401A2B, which is then tested against fn.
    const auto base = reinterpret_cast<uintptr_t>(::GetModuleHandleW(nullptr));
    const std::wstring module = L"] win_tests.exe+";
    return std::any_of(frames.begin(), frames.end(), [&](const std::wstring& frame) {
        const size_t at = frame.find(module);
        return at != std::wstring::npos &&
               Within(base + std::wcstoul(frame.c_str() + at + module.size(), nullptr, 16), fn);
    });
}

// The frame lines of the block under header, up to its empty line.
std::vector<std::wstring> Block(const std::vector<std::wstring>& report,
                                const std::wstring& header) {
    // Needs the header as an exact whole line. It returns the lines after it up to the first empty
    // line or the end, and nothing when the header is missing.
    const auto begin = std::find(report.begin(), report.end(), header);
    if (begin == report.end()) {
        return {};
    }
    return {begin + 1, std::find(begin + 1, report.end(), L"")};
}

// The calling function's context at the return from this call. The 32-bit
// system's capture describes the caller of its caller, the 64-bit one its
// caller.
#if defined(__i386__)
[[gnu::noipa]]
#else
[[gnu::always_inline]] inline
#endif
void CaptureCallersContext(CONTEXT& context) {
    ::RtlCaptureContext(&context);
}

// Takes the calling thread's context as a fault would leave it in this
// function, then waits (as the failing thread waits in the fault filter)
// until released, its frames still in place.
[[gnu::noipa]] void HoldAsFaulted(win32::UnhandledFault& fault, HANDLE held, HANDLE release) {
    // The thread id is stored before the capture. ContextFlags must be set before
    // RtlCaptureContext fills the context.
    fault.threadId = ::GetCurrentThreadId();
    fault.context.ContextFlags = CONTEXT_FULL;
    // Once the context is captured, setting held lets the reporter read it. The wait on release
    // keeps this frame in place while the stack is walked from that context.
    CaptureCallersContext(fault.context);
    ::SetEvent(held);
    ::WaitForSingleObject(release, 30000);
}

// The program counter field differs between the 32-bit and 64-bit CONTEXT layouts.
uint64_t ProgramCounter(const CONTEXT& context) {
#if defined(__i386__)
    return context.Eip;
#else
    return context.Rip;
#endif
}

// A window whose message raises, as a failure inside any window would.
class RaisingWindow : public Window {
public:
    // A 10 by 10 popup with no parent, made only to receive WM_APP.
    bool Create() {
        return Window::Create(L"TorvikRaisingWindow", WS_POPUP, 0, L"raising", 0, 0, 10, 10,
                              nullptr);
    }

protected:
    // WM_APP throws out of the message handler. The test expects this to end in a report with the
    // main thread's block first.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_APP) {
            RaiseDiskFull();
        }
        return Window::HandleMessage(msg, wParam, lParam);
    }
};

// Returns empty when the clipboard cannot be opened or holds no Unicode text. The locked text is
// copied into the string before it is unlocked.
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
    // The report URL is set at once, so reports go straight to the recording callbacks instead of
    // being held as in the last test.
    CrashHandlingTest() {
        handling.SetReportUrl(L"http://127.0.0.1:1/AppException.aspx");
        RouteErrorsTo(&handling);
    }
    // Undoes the routing and destroys any dialog still open, so that each test starts with none.
    ~CrashHandlingTest() override {
        RouteErrorsTo(nullptr);
        for (CrashDialog* dialog : handling.OpenDialogs()) {
            ::DestroyWindow(dialog->Handle());
        }
    }
    // The first post callback pushes under the same mutex, possibly from another thread, so a copy
    // is taken under the lock.
    std::vector<MultipartFields> Sent() {
        const std::lock_guard lock(mutex);
        return sent;
    }

    std::mutex mutex;
    std::vector<MultipartFields> sent;
    // The settings hold the build text, the list of words to mask (they appear as ***** in the
    // reports), the usual post, the link opener, and the immediate send used for faults. The
    // immediate send records the id of the thread it runs on.
    CrashHandling handling{{L"1.0.0.67", [] { return std::vector<std::wstring>{L"hunter2"}; },
                            [this](const std::wstring& url, MultipartFields form) {
                                EXPECT_EQ(url, L"http://127.0.0.1:1/AppException.aspx");
                                const std::lock_guard lock(mutex);
                                sent.push_back(std::move(form));
                            },
                            [this](const std::wstring& address) { opened.push_back(address); },
                            [this](const std::wstring& url, MultipartFields form) {
                                EXPECT_EQ(url, L"http://127.0.0.1:1/AppException.aspx");
                                // There is no lock here: the reporting thread is joined before
                                // sentNow is read.
                                sentNow.push_back({::GetCurrentThreadId(), std::move(form)});
                            }}};
    std::vector<std::wstring> opened; // the addresses the dialogs' links opened
    struct SentNow {
        DWORD threadId; // the thread that sent it
        MultipartFields form;
    };
    std::vector<SentNow> sentNow; // the faults' reports
};

TEST_F(CrashHandlingTest, AWorkerFailureIsReportedOnceWithTheMainStackAndShownOnTheMainThread) {
    // Another worker, waiting meanwhile: its stack goes with the report.
    const HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Names itself through WorkerThreadName and then waits. The loop below waits until it is
    // listed, so that its stack can go into the report.
    std::thread icons([release] {
        const WorkerThreadName name(L"TThreadIcons");
        ::WaitForSingleObject(release, 30000);
    });
    while (NamedWorkers().empty()) {
        ::Sleep(1);
    }
    // The message holds a word from the masking list. Both the form and the dialog must show it
    // masked.
    WorkerThread scan([] { throw TorvikError(L"Disk full, password hunter2"); }, L"TThreadScan");
    // The dialog is made on the main thread, so messages are pumped for up to 20000 until it
    // appears.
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
    // The recent diagnostic lines go with it, each with its time.
    const std::wstring hex = Field(forms[0], L"AdditionalData");
    // The field is hex text, ASCII only, so each wide character narrows without loss before
    // DecryptX with kCrashReportKey.
    const std::string additional = DecryptX(std::string(hex.begin(), hex.end()), kCrashReportKey);
    EXPECT_NE(additional.find(" TThreadIcons started"), std::string::npos) << additional;
    EXPECT_NE(additional.find(" TThreadScan started"), std::string::npos) << additional;

    CrashDialog& dialog = *handling.OpenDialogs().front();
    EXPECT_EQ(WindowText(dialog.Handle()), L"TorvikExcept");
    EXPECT_EQ(WindowText(dialog.TextMemo()), L"Disk full, password *****");
    const std::wstring details = WindowText(dialog.DetailsMemo());
    EXPECT_EQ(details.rfind(L"Disk full, password *****\r\n", 0), 0u);
    EXPECT_EQ(::GetFocus(), dialog.DetailsMemo());
    EXPECT_NE(::SendMessageW(dialog.Picture(), STM_GETIMAGE, IMAGE_BITMAP, 0), 0)
        << "the side panel's picture loaded";
    EXPECT_TRUE(::IsWindowVisible(dialog.Website()));
    // A press and release at 4,4 inside the link act as a click. The opener callback records the
    // address.
    const LPARAM inside = MAKELPARAM(4, 4);
    ::SendMessageW(dialog.Website(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::SendMessageW(dialog.Website(), WM_LBUTTONUP, 0, inside);
    EXPECT_EQ(opened, std::vector<std::wstring>{SiteRoot()}) << "the link opens the web site";
    EXPECT_EQ(dialog.Hints().TextOf(dialog.TextMemo()),
              L"Use Ctrl+C to copy the report to the clipboard");
    EXPECT_EQ(dialog.Hints().TextOf(dialog.CopyButton()), L"Show or hide additional information");
    wintest::SaveWindowShot(dialog.Handle(), L"crash_dialog");

    ::SendMessageW(dialog.Handle(), kWmShortcutKey, 'C', 0);
    EXPECT_EQ(ClipboardText(), details);
    ::SendMessageW(dialog.Handle(), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(handling.OpenDialogs().empty());
    EXPECT_EQ(handling.Reporter().OpenDialogs(), 0);
}

// The failing thread's stack is the one where the failure was raised, not
// where it was caught: the raising function's frame is gone by then.
TEST_F(CrashHandlingTest, TheFailingStackIsTheOneWhereTheFailureWasRaised) {
    struct Case {
        const wchar_t* header;
        std::function<void()> fail;
    };
    // One failure on a named worker and one in a main-thread window message. In each, the throw
    // happens in RaiseDiskFull, deeper than where it is caught.
    const Case cases[] = {
        {L"[TThreadScan]", [] { WorkerThread scan([] { RaiseDiskFull(); }, L"TThreadScan"); }},
        {L"[main thread]",
         [] {
             RaisingWindow window;
             ASSERT_TRUE(window.Create());
             ::SendMessageW(window.Handle(), WM_APP, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Taken before each case, so that each waits for exactly one new form.
        const size_t before = Sent().size();
        c.fail();
        ASSERT_TRUE(wintest::PumpUntil([&] { return Sent().size() == before + 1; }, 20000));
        const std::vector<std::wstring> report =
            TextToLines(Field(Sent().back(), L"ExceptionReport"));
        ASSERT_GT(report.size(), 4u);
        EXPECT_EQ(report[3], c.header);
        const std::vector<std::wstring> failing = Block(report, c.header);
        ASSERT_FALSE(failing.empty());
        // Only the block's first frame line is tested. The raising function must be on top, not
        // the catching code.
        EXPECT_TRUE(HasFrameIn({failing.front()}, RaiseDiskFull))
            << "the raising function's frame comes first:\n"
            << JoinLines(failing);
        // The address of the throw lies in the raising function as well.
        const auto addressLine = std::find_if(report.begin(), report.end(), [](const auto& line) {
            return line.rfind(L"Exception address: ", 0) == 0;
        });
        ASSERT_NE(addressLine, report.end());
        // 19 is the length of "Exception address: ". The rest is read as a hex address.
        EXPECT_TRUE(Within(std::wcstoul(addressLine->c_str() + 19, nullptr, 16), RaiseDiskFull))
            << *addressLine;
    }
}

TEST_F(CrashHandlingTest, CtrlBAndCtrlTOnTheAboutWindowReportBugReportTestsAndTheWindowStays) {
    AboutFacts facts;
    facts.appId = L"updater";
    facts.version = L"1.0.0.67";
    // Dates given as day numbers with a fraction of a day.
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
    EXPECT_NE(::SendMessageW(about.Logo(), STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "the logo loaded";
    wintest::SaveWindowShot(about.Handle(), L"about_window");

    ::SendMessageW(about.Handle(), kWmShortcutKey, 'B', 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Field(Sent()[0], L"Exception"), L"bug report test");
    const std::vector<std::wstring> report = TextToLines(Field(Sent()[0], L"ExceptionReport"));
    EXPECT_EQ(report[3], L"[main thread]");
    EXPECT_EQ(std::count(report.begin(), report.end(), L"[main thread]"), 1);
    EXPECT_TRUE(::IsWindow(about.Handle())) << "the about window stays open";
    EXPECT_EQ(handling.OpenDialogs().size(), 1u);

    // Ctrl+T: the same in a worker thread, whose stack comes first.
    ::SendMessageW(about.Handle(), kWmShortcutKey, 'T', 0);
    ASSERT_TRUE(wintest::PumpUntil([&] { return handling.OpenDialogs().size() == 2; }, 20000));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Field(Sent()[1], L"Exception"), L"bug report test in a worker thread");
    const std::vector<std::wstring> worker = TextToLines(Field(Sent()[1], L"ExceptionReport"));
    ASSERT_GT(worker.size(), 4u);
    EXPECT_EQ(worker[3], L"[TThreadBugReportTest]");
    // The first frame line starts with an address of eight characters in brackets, so the module
    // name starts at index 9.
    EXPECT_EQ(worker[4].find(L"] win_tests.exe+"), 9u) << "raised in the program's own code";
    EXPECT_NE(std::find(worker.begin(), worker.end(), L"[main thread]"), worker.end());
    EXPECT_TRUE(::IsWindow(about.Handle()));
    ::DestroyWindow(about.Handle());
}

// A fault is reported from the fault catcher's thread while the failing
// thread is held: its stack from the fault's context first, the fault named,
// sent before ReportFault returns, and no dialog.
TEST_F(CrashHandlingTest, AFaultIsReportedFromItsContextAndSentAtOnceWithoutADialog) {
    // Cast only to reuse HasFrameIn. It is compared as an address and never called through this
    // type.
    const auto holder = reinterpret_cast<void (*)()>(&HoldAsFaulted);
    for (const bool onMain : {false, true}) {
        const std::wstring header = onMain ? L"[main thread]" : L"[TThreadFaulty]";
        SCOPED_TRACE(header);
        sentNow.clear();
        win32::UnhandledFault fault;
        const win32::UniqueKernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const win32::UniqueKernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        DWORD reporterId = 0;
        std::thread reporter([&] {
            ::WaitForSingleObject(held.get(), 30000);
            // Parameter 0 = 1 marks a write in an access-violation record, and parameter 1 is the
            // address written, 0x10.
            fault.record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
            fault.record.ExceptionAddress =
                reinterpret_cast<void*>(static_cast<uintptr_t>(ProgramCounter(fault.context)));
            fault.record.NumberParameters = 2;
            fault.record.ExceptionInformation[0] = 1;
            fault.record.ExceptionInformation[1] = 0x10;
            reporterId = ::GetCurrentThreadId();
            // Runs while the failing thread is still held. release is set only after it returns,
            // so the frames exist throughout, and sentNow must already be filled.
            handling.ReportFault(fault);
            ::SetEvent(release.get());
        });
        // On the main pass, the main thread itself is the held thread and the reporter works in
        // parallel.
        if (onMain) {
            HoldAsFaulted(fault, held.get(), release.get());
        } else {
            std::thread failing([&] {
                const WorkerThreadName name(L"TThreadFaulty");
                HoldAsFaulted(fault, held.get(), release.get());
            });
            failing.join();
        }
        reporter.join();

        // Both threads have been joined by now, so reading sentNow needs no lock.
        ASSERT_EQ(sentNow.size(), 1u);
        EXPECT_EQ(sentNow[0].threadId, reporterId) << "sent on the reporting thread";
        const MultipartFields& form = sentNow[0].form;
        const std::wstring pc = AddressText(ProgramCounter(fault.context));
        EXPECT_EQ(Field(form, L"Exception"),
                  L"Access violation at address " + pc + L": write of address 00000010");
        const std::vector<std::wstring> report = TextToLines(Field(form, L"ExceptionReport"));
        ASSERT_GT(report.size(), 4u);
        EXPECT_EQ(report[1], L"Exception thread Id: " + std::to_wstring(fault.threadId));
        EXPECT_EQ(report[3], header);
        const std::vector<std::wstring> failing = Block(report, header);
        ASSERT_FALSE(failing.empty());
        EXPECT_TRUE(HasFrameIn({failing.front()}, holder))
            << "the fault's own function comes first:\n"
            << JoinLines(failing);
        EXPECT_EQ(std::count(report.begin(), report.end(), L"[main thread]"), 1)
            << "the main thread's stack follows a worker's fault";
        for (const std::wstring& line : std::vector<std::wstring>{
                 L"Exception class: EXCEPTION_ACCESS_VIOLATION", L"Exception address: " + pc,
                 L"Exception message: Access violation at address " + pc +
                     L": write of address 00000010."}) {
            EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;
        }
    }
    // Nothing went the usual way, and no dialog came.
    wintest::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(handling.OpenDialogs().empty());
    EXPECT_EQ(handling.Reporter().OpenDialogs(), 0);
}

// The report tells whether the main window was closing when it was raised:
// its "ShutdownSignal" line and the up time's mark.
TEST_F(CrashHandlingTest, AReportSaysWhetherTheWindowWasClosing) {
    // Puts the global back to false even when an ASSERT leaves the test early.
    struct Lowered {
        ~Lowered() { ShutdownSignal = false; }
    } lowered;
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing);
        ShutdownSignal = closing;
        const size_t before = Sent().size();
        {
            // The braces end the worker's lifetime before the pump waits for its report.
            WorkerThread scan([] { RaiseDiskFull(); }, L"TThreadScan");
        }
        ASSERT_TRUE(wintest::PumpUntil([&] { return Sent().size() == before + 1; }, 20000));
        const std::vector<std::wstring> report =
            TextToLines(Field(Sent().back(), L"ExceptionReport"));
        const std::wstring line = closing ? L"ShutdownSignal: True" : L"ShutdownSignal: False";
        EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;
        const std::wstring details = Field(Sent().back(), L"Details");
        // The decrypted up time ends in " (closing);" with CRLF when the flag was set, else "
        // (running)" with CRLF.
        const std::string upTime =
            DecryptX(std::string(details.begin(), details.end()), kCrashReportKey);
        EXPECT_NE(upTime.find(closing ? " (closing);\r\n" : " (running)\r\n"), std::string::npos)
            << upTime;
    }
}

// Reports raised before the report address is known (the main window is
// still being made) wait for it, in their order and up to the bound, and
// go out when it is set; later ones go at once.
TEST(CrashHandlingBeforeTheAddress, HeldReportsAreSentWhenTheAddressIsSet) {
    // Touched only on the main thread, so it has no lock.
    std::vector<std::pair<std::wstring, MultipartFields>> sent; // main thread only
    // Set up without a masking list, opener or immediate send. No report URL is set yet, so
    // reports are held.
    CrashHandling handling{{L"1.0.0.67",
                            {},
                            [&](const std::wstring& url, MultipartFields form) {
                                sent.emplace_back(url, std::move(form));
                            },
                            {},
                            {}}};
    // Hands the exception over from inside the catch block, because HandleCurrentException works
    // on the exception being handled.
    const auto raise = [&](const std::wstring& message) {
        try {
            throw TorvikError(message);
        } catch (...) {
            handling.HandleCurrentException(message);
        }
    };
    // Raises two reports beyond the bound. With a bound of 3, "early 0" to "early 4" are raised
    // and only "early 0" to "early 2" go out.
    for (size_t i = 0; i < kMaxHeldCrashReports + 2; ++i) {
        raise(L"early " + std::to_wstring(i));
    }
    EXPECT_TRUE(sent.empty()) << "nowhere to send them yet";
    const std::wstring url = L"http://127.0.0.1:1/AppException.aspx";
    // Setting the address sends the held reports in the order they were raised. "after" then goes
    // at once.
    handling.SetReportUrl(url);
    raise(L"after");
    std::vector<std::wstring> messages;
    for (const auto& [to, form] : sent) {
        EXPECT_EQ(to, url);
        messages.push_back(Field(form, L"Exception"));
    }
    std::vector<std::wstring> expected;
    for (size_t i = 0; i < kMaxHeldCrashReports; ++i) {
        expected.push_back(L"early " + std::to_wstring(i));
    }
    expected.push_back(L"after");
    EXPECT_EQ(messages, expected);
    // Setting the address again must resend nothing.
    handling.SetReportUrl(url);
    EXPECT_EQ(sent.size(), expected.size()) << "a held report goes once";
    // The handled exceptions may have opened dialogs, and they are destroyed before the handling
    // goes away.
    for (CrashDialog* dialog : handling.OpenDialogs()) {
        ::DestroyWindow(dialog->Handle());
    }
}

} // namespace
} // namespace torvik::app
