#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StackWalker.h"
#include "support/SizeText.h"

namespace torvik {

// A code or data address as every line of a report writes it: upper-case
// hexadecimal of at least 8 digits, "0040123A".
std::wstring AddressText(uint64_t address);

// One readable line: "[0040123A] updater.exe+0000123A Function (File.cpp:42)",
// the function and the place only where known. Bounded to kMaxFrameChars.
std::wstring StackFrameText(const StackFrame& frame);

// A thread other than the failing one, by the class name of its thread
// object, with its stack (frame lines).
struct ThreadStack {
    std::wstring className;
    std::vector<std::wstring> frames;
};

// The processor as CPUID describes it.
struct ProcessorFacts {
    enum Feature : uint32_t {
        FdivBug = 1u << 0,
        MMXex = 1u << 1,
        MMX = 1u << 2,
        SSE = 1u << 3,
        SSE2 = 1u << 4,
        SSE3 = 1u << 5,
        SSSE3 = 1u << 6,
        SSE41 = 1u << 7,
        SSE42 = 1u << 8,
        SSE4A = 1u << 9,
        SSE5 = 1u << 10,
        Now3DEx = 1u << 11,
        Now3D = 1u << 12,
        Bits64 = 1u << 13,
        DEP = 1u << 14,
    };
    std::wstring vendor;
    std::wstring name;
    int mhz = 0;
    uint32_t features = 0;
};
// "Processor: vendor, name, 2400 MHz" and the features in a fixed order
// (" [FDIV Bug]", " MMXex", " MMX" ... " 64 bits", " DEP").
std::wstring ProcessorInfoText(const ProcessorFacts& processor);

// The "Addition info" block's facts, gathered by the platform.
struct CrashSystemInfo {
    std::wstring date; // the current date and time in the user's locale format
    std::wstring applicationTitle;
    std::wstring applicationFile;    // full path of the executable
    std::wstring applicationVersion; // its version text
    bool shutdownSignal = false;
    std::wstring windowsVersionLine; // WindowsVersionLine, for the post
    std::wstring windowsName;        // "Windows 7"
    std::wstring productType;        // "Workstation"
    uint32_t major = 0, minor = 0, build = 0;
    std::wstring servicePack;
    ProcessorFacts processor;
    uint64_t memoryTotal = 0, memoryFree = 0;
    NumberSeparators separators;
    int displayWidth = 0, displayHeight = 0, displayBitsPerPixel = 0;
};

// What one crash report tells about the exception and the threads.
struct CrashFacts {
    uint32_t mainThreadId = 0;
    uint32_t failingThreadId = 0;    // the main thread's id when the main thread failed
    std::wstring failingThreadClass; // the worker's class name; unused for the main thread
    std::vector<std::wstring> failingStack;
    // The main thread's stack at report time, when a worker failed and the
    // stack could be taken.
    bool mainStackTaken = false;
    std::vector<std::wstring> mainStack;
    std::vector<ThreadStack> workerStacks; // every other worker whose stack was taken
    std::wstring exceptionClass;
    std::wstring exceptionMessage;
    uint64_t exceptionAddress = 0;
};

// Limits that keep one report small whatever the exception and the threads
// hold: longer messages and frame lines are cut, deeper stacks lose their
// outer frames, and thread blocks past the stack budget are left out with a
// line that says how many.
inline constexpr size_t kMaxCrashMessageChars = 2000;
inline constexpr size_t kMaxFrameChars = 300;
inline constexpr size_t kMaxStackFrames = 64;
inline constexpr size_t kMaxStackSectionChars = 96 * 1024;

// The sent report ("ExceptionReport") and the dialog's details box.
struct ExceptionReportText {
    std::vector<std::wstring> report;
    std::vector<std::wstring> details;
};
ExceptionReportText BuildExceptionReport(const CrashFacts& facts, const CrashSystemInfo& system);

// The report's line that quotes the exception's message, which may hold
// text from outside the program; every other line is the program's own.
inline constexpr wchar_t kExceptionMessageLine[] = L"Exception message: ";

// The message as the report carries it: cut to kMaxCrashMessageChars.
std::wstring BoundedCrashMessage(const std::wstring& message);

} // namespace torvik
