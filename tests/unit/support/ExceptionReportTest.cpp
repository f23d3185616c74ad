/*
 * Tests BuildExceptionReport, which turns the facts of a crash (thread ids, per-thread stacks and
 * the exception) plus a description of the system into report lines and a shorter details list. It
 * also tests the helpers that write one stack frame and the processor line. A sample system and a
 * worker-thread failure are built fresh for each test and then varied. kSystemLines is the fixed
 * tail that a full report is expected to end with. The tests pin the order of blocks, the dropping
 * of stacks that were not taken, message punctuation and the caps on sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ExceptionReport.h"

namespace torvik {
namespace {

using Lines = std::vector<std::wstring>;

// Every field that the system block prints is set, so kSystemLines can be compared line by line.
// shutdownSignal keeps its default, which the report shows as False.
CrashSystemInfo SampleSystem() {
    CrashSystemInfo s;
    s.date = L"13/12/2026 12:00:01";
    s.applicationTitle = L"Torvik Updater";
    s.applicationFile = L"C:\\Program Files\\Torvik\\updater.exe";
    s.windowsName = L"Windows 7";
    s.productType = L"Workstation";
    s.major = 6;
    s.minor = 1;
    s.build = 7601;
    s.servicePack = L"Service Pack 1";
    s.processor = {L"GenuineIntel", L"Core i5", 2400, ProcessorFacts::SSE2 | ProcessorFacts::MMX};
    // 4 GiB and 1.5 GiB in bytes, which the memory line shows as 4.00GB and 1.50GB.
    s.memoryTotal = 4ull << 30;
    s.memoryFree = 1536ull << 20;
    s.displayWidth = 1280;
    s.displayHeight = 800;
    s.displayBitsPerPixel = 32;
    return s;
}

// The failure is on thread 22, not the main thread 10. It has a taken main stack and one other
// worker, so the report holds three stack blocks.
CrashFacts WorkerFailure() {
    CrashFacts f;
    f.mainThreadId = 10;
    f.failingThreadId = 22;
    f.failingThreadClass = L"TThreadScan";
    f.failingStack = {L"scan frame 1", L"scan frame 2"};
    f.mainStackTaken = true;
    f.mainStack = {L"main frame"};
    f.workerStacks = {{L"TThreadIcons", {L"icons frame"}}};
    f.exceptionClass = L"ETorvikError";
    f.exceptionMessage = L"Disk full";
    f.exceptionAddress = 0x40123A;
    return f;
}

// Build 7601 appears as 1DB1, its hexadecimal form. The processor features print as MMX SSE2 even
// though SampleSystem ors them as SSE2 | MMX.
const Lines kSystemLines = {
    L"Addition info:",
    L"Date: 13/12/2026 12:00:01.",
    L"Application title: Torvik Updater",
    L"Application file: C:\\Program Files\\Torvik\\updater.exe",
    L"ShutdownSignal: False",
    L"Exception class: ETorvikError",
    L"Exception message: Disk full.",
    L"Exception address: 0040123A",
    L"System   : Windows 7 Workstation, Version: 6.1, Build: 1DB1, \"Service Pack 1\"",
    L"Processor: GenuineIntel, Core i5, 2400 MHz MMX SSE2",
    L"Memory: 4.00GB; free 1.50GB",
    L"Display  : 1280x800 pixels, 32 bpp",
};

// a is taken by value, so the result is a new list with b appended and the caller's list is
// untouched.
Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The failing thread's block comes first under its class name, then the main thread, then the
// other workers, and each block ends with an empty line. details holds the message followed by
// every frame, with no headers and no blank lines.
TEST(ExceptionReport, WorkerFailureHeadsItsStackWithTheClassThenTheMainThread) {
    const ExceptionReportText text = BuildExceptionReport(WorkerFailure(), SampleSystem());
    EXPECT_EQ(text.report,
              Concat({L"Main thread Id: 10", L"Exception thread Id: 22", L"", L"[TThreadScan]",
                      L"scan frame 1", L"scan frame 2", L"", L"[main thread]", L"main frame", L"",
                      L"[TThreadIcons]", L"icons frame", L""},
                     kSystemLines));
    EXPECT_EQ(text.details, (Lines{L"Disk full", L"scan frame 1", L"scan frame 2", L"main frame",
                                   L"icons frame"}));
}

// When the failing thread is the main thread, its block is headed [main thread] instead of by
// class. With mainStackTaken false, no second main block follows.
TEST(ExceptionReport, MainThreadFailureHasOneMainThreadBlock) {
    CrashFacts f = WorkerFailure();
    f.failingThreadId = f.mainThreadId;
    f.failingStack = {L"main frame at raise"};
    f.mainStackTaken = false;
    f.workerStacks.clear();
    const ExceptionReportText text = BuildExceptionReport(f, SampleSystem());
    EXPECT_EQ(text.report, Concat({L"Main thread Id: 10", L"Exception thread Id: 10", L"",
                                   L"[main thread]", L"main frame at raise", L""},
                                  kSystemLines));
    EXPECT_EQ(std::count(text.report.begin(), text.report.end(), L"[main thread]"), 1);
}

// Index 7 is where [main thread] stood in the worker case. The two id lines, a blank, the failing
// header, two frames and a blank fill indexes 0 to 6, so the next worker moves up into that place.
TEST(ExceptionReport, AStackThatCouldNotBeTakenIsLeftOutWithItsHeader) {
    CrashFacts f = WorkerFailure();
    f.mainStackTaken = false;
    f.mainStack.clear();
    const ExceptionReportText text = BuildExceptionReport(f, SampleSystem());
    EXPECT_EQ(std::count(text.report.begin(), text.report.end(), L"[main thread]"), 0);
    EXPECT_EQ(text.report[7], L"[TThreadIcons]");
}

// A point is added only when the message lacks one, so an empty message still gives a lone point.
// A set shutdownSignal prints True.
TEST(ExceptionReport, MessageLineEndsWithOnePointAndShutdownShowsTrue) {
    const struct {
        const wchar_t* message;
        const wchar_t* line;
    } cases[] = {
        {L"Disk full", L"Exception message: Disk full."},
        {L"Disk full.", L"Exception message: Disk full."},
        {L"", L"Exception message: ."},
    };
    CrashSystemInfo system = SampleSystem();
    system.shutdownSignal = true;
    for (const auto& c : cases) {
        CrashFacts f = WorkerFailure();
        f.exceptionMessage = c.message;
        const Lines report = BuildExceptionReport(f, system).report;
        EXPECT_NE(std::find(report.begin(), report.end(), c.line), report.end()) << c.message;
        EXPECT_NE(std::find(report.begin(), report.end(), L"ShutdownSignal: True"), report.end());
    }
}

// A 100000-character message, 1000 frames of 5000 characters and 500 workers of 200 frames each
// overflow every cap at once. Each line is counted with two extra characters for its line end.
TEST(ExceptionReport, SizesAreBounded) {
    CrashFacts f = WorkerFailure();
    f.exceptionMessage = std::wstring(100000, L'm');
    f.failingStack = Lines(1000, std::wstring(5000, L'f'));
    f.workerStacks = std::vector<ThreadStack>(500, {L"TWorker", Lines(200, L"frame")});
    const ExceptionReportText text = BuildExceptionReport(f, SampleSystem());

    size_t chars = 0;
    for (const auto& line : text.report) {
        chars += line.size() + 2;
        EXPECT_LE(line.size(), kMaxCrashMessageChars + 40);
    }
    EXPECT_LT(chars, kMaxStackSectionChars + 4 * kMaxCrashMessageChars);
    EXPECT_EQ(text.details.front().size(), kMaxCrashMessageChars);
    // The expected note implies that 64 of the 1000 failing frames are written.
    EXPECT_NE(std::find(text.report.begin(), text.report.end(), L"(936 more frames)"),
              text.report.end());
    const auto leftOut = std::find_if(text.report.begin(), text.report.end(), [](const auto& l) {
        return l.find(L"more threads left out") != std::wstring::npos;
    });
    ASSERT_NE(leftOut, text.report.end());
    // The thread-cut note is followed by one line and then the system block, so the system facts
    // are kept however much is cut.
    EXPECT_EQ(*(leftOut + 2), L"Addition info:") << "the system block always follows";
}

// The address and the module offset are written in eight hex digits, and an empty module becomes
// ?. The function and file are added when present, and a line number of 0 drops the :line part.
TEST(ExceptionReport, FrameLineShowsModuleOffsetAndWhatSymbolsGive) {
    const struct {
        StackFrame frame;
        const wchar_t* text;
    } cases[] = {
        {{0x0040123A, L"updater.exe", 0x0000123A, L"torvik::RaiseIt", L"Crash.cpp", 42},
         L"[0040123A] updater.exe+0000123A torvik::RaiseIt (Crash.cpp:42)"},
        {{0x7C801000, L"kernel32.dll", 0x1000, L"", L"", 0}, L"[7C801000] kernel32.dll+00001000"},
        {{0x00000010, L"", 0x10, L"", L"", 0}, L"[00000010] ?+00000010"},
        {{0x0040123A, L"updater.exe", 0x123A, L"f", L"Crash.cpp", 0},
         L"[0040123A] updater.exe+0000123A f (Crash.cpp)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StackFrameText(c.frame), c.text);
    }
    // A 10000-character symbol is cut so that the whole line is exactly kMaxFrameChars long.
    StackFrame huge{1, L"m", 1, std::wstring(10000, L'x'), L"", 0};
    EXPECT_EQ(StackFrameText(huge).size(), kMaxFrameChars);
}

// With no features, the line ends after MHz. Flags print in a fixed order, not the order they were
// ored in: FDIV Bug comes first in brackets and DEP comes last.
TEST(ExceptionReport, ProcessorLineListsFeaturesInTheirFixedOrder) {
    ProcessorFacts p{L"AuthenticAMD", L"Athlon", 1800, 0};
    EXPECT_EQ(ProcessorInfoText(p), L"Processor: AuthenticAMD, Athlon, 1800 MHz");
    p.features = ProcessorFacts::DEP | ProcessorFacts::Now3D | ProcessorFacts::FdivBug |
                 ProcessorFacts::SSE41 | ProcessorFacts::Bits64 | ProcessorFacts::MMXex;
    EXPECT_EQ(
        ProcessorInfoText(p),
        L"Processor: AuthenticAMD, Athlon, 1800 MHz [FDIV Bug] MMXex SSE41 3DNow! 64 bits DEP");
}

} // namespace
} // namespace torvik
