/*
 * Formats a crash into two parallel texts: the report that is posted and the details shown in the
 * dialog. BuildExceptionReport drives a ReportBuilder in a fixed order. It adds the thread ids and
 * the failing thread's stack first, then the main thread's stack when another thread failed.
 * Worker stacks follow while they fit within kMaxStackSectionChars, and the system facts come
 * last. Stacks go into both texts, plain lines only into the report, and messages and frames are
 * cut to fixed limits.
 */
#include "support/ExceptionReport.h"

#include <cwchar>
#include <utility>

#include "common/Text.h"

namespace torvik {
namespace {

// Upper-case hexadecimal with at least `digits` digits.
std::wstring HexText(uint64_t value, int digits) {
    wchar_t buffer[32];
    // The "*" width takes the digit count from the argument and pads with zeros: HexText(0x1A2B,
    // 8) gives "00001A2B". A 64-bit value needs at most 16 digits, within the 32-character buffer.
    std::swprintf(buffer, std::size(buffer), L"%0*llX", digits,
                  static_cast<unsigned long long>(value));
    return buffer;
}

std::wstring Cut(std::wstring text, size_t limit) {
    if (text.size() > limit) {
        // A cut text is exactly limit characters long and ends in "...": with limit 10,
        // "abcdefghijkl" becomes "abcdefg...". The limit must be at least 3 for the resize to stay
        // in range.
        text.resize(limit - 3);
        text += L"...";
    }
    return text;
}

size_t CharsOf(const std::vector<std::wstring>& lines) {
    size_t chars = 0;
    for (const auto& line : lines) {
        // Each line is counted with two more characters for its line break, so the sum measures
        // the joined text.
        chars += line.size() + 2;
    }
    return chars;
}

// A stack as the report carries it: every line cut to size, the frames
// nearest the top kept when the stack is deeper than the limit.
std::vector<std::wstring> Bounded(const std::vector<std::wstring>& frames) {
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < frames.size() && i < kMaxStackFrames; ++i) {
        lines.push_back(Cut(frames[i], kMaxFrameChars));
    }
    if (frames.size() > kMaxStackFrames) {
        // If the limit were 100, a 120-frame stack would keep frames 0 to 99 and add "(20 more
        // frames)".
        lines.push_back(L"(" + std::to_wstring(frames.size() - kMaxStackFrames) + L" more frames)");
    }
    return lines;
}

class ReportBuilder {
public:
    // The details box begins with the message; the report with its own lines.
    explicit ReportBuilder(std::wstring message) { text_.details.push_back(std::move(message)); }
    void AddLine(std::wstring line) { text_.report.push_back(std::move(line)); }
    void AddStack(const std::vector<std::wstring>& frames) {
        for (const auto& line : Bounded(frames)) {
            text_.report.push_back(line);
            text_.details.push_back(line);
        }
    }
    // Each thread section is its header, its bounded frames and a blank line that separates it
    // from the next section.
    void AddThread(const std::wstring& header, const std::vector<std::wstring>& frames) {
        AddLine(header);
        AddStack(frames);
        AddLine(L"");
    }
    // Measures the report lines only; the details text grows alongside but is not counted.
    size_t ReportChars() const { return CharsOf(text_.report); }
    ExceptionReportText Take() && { return std::move(text_); }

private:
    ExceptionReportText text_;
};

std::wstring WithFinalPoint(const std::wstring& message) {
    // Adds a period only when one is missing, so "Access violation" and "Access violation." both
    // end in a single period.
    return EndsWith(message, L".") ? message : message + L".";
}

void AddSystemInfo(ReportBuilder& out, const CrashFacts& facts, const CrashSystemInfo& system) {
    out.AddLine(L"Addition info:");
    out.AddLine(L"Date: " + system.date + L".");
    out.AddLine(L"Application title: " + system.applicationTitle);
    out.AddLine(L"Application file: " + system.applicationFile);
    out.AddLine(L"ShutdownSignal: " + std::wstring(system.shutdownSignal ? L"True" : L"False"));
    out.AddLine(L"Exception class: " + facts.exceptionClass);
    // This line must begin with kExceptionMessageLine, which is how RedactedReport finds it. A cut
    // message already ends in "..." and so gets no extra period.
    out.AddLine(kExceptionMessageLine +
                WithFinalPoint(BoundedCrashMessage(facts.exceptionMessage)));
    out.AddLine(L"Exception address: " + AddressText(facts.exceptionAddress));
    out.AddLine(L"System   : " + system.windowsName + L" " + system.productType + L", Version: " +
                std::to_wstring(system.major) + L"." + std::to_wstring(system.minor) +
                L", Build: " + HexText(system.build, 1) + L", \"" + system.servicePack + L"\"");
    out.AddLine(ProcessorInfoText(system.processor));
    out.AddLine(L"Memory: " + SizeToGBMB(system.memoryTotal, system.separators) + L"; free " +
                SizeToGBMB(system.memoryFree, system.separators));
    out.AddLine(L"Display  : " + std::to_wstring(system.displayWidth) + L"x" +
                std::to_wstring(system.displayHeight) + L" pixels, " +
                std::to_wstring(system.displayBitsPerPixel) + L" bpp");
}

} // namespace

std::wstring AddressText(uint64_t address) {
    return HexText(address, 8);
}

std::wstring BoundedCrashMessage(const std::wstring& message) {
    return Cut(message, kMaxCrashMessageChars);
}

// A frame reads like "[0040A1B2] app.exe+0000A1B2 Main (main.cpp:42)". A missing module shows "?",
// and a line number of 0 or less drops the ":line" part.
std::wstring StackFrameText(const StackFrame& frame) {
    std::wstring text = L"[" + AddressText(frame.address) + L"] " +
                        (frame.module.empty() ? L"?" : frame.module) + L"+" +
                        AddressText(frame.moduleOffset);
    if (!frame.function.empty()) {
        text += L" " + frame.function;
    }
    if (!frame.file.empty()) {
        text +=
            L" (" + frame.file + (frame.line > 0 ? L":" + std::to_wstring(frame.line) : L"") + L")";
    }
    return Cut(std::move(text), kMaxFrameChars);
}

std::wstring ProcessorInfoText(const ProcessorFacts& processor) {
    static constexpr std::pair<ProcessorFacts::Feature, const wchar_t*> kFeatures[] = {
        {ProcessorFacts::FdivBug, L" [FDIV Bug]"},
        {ProcessorFacts::MMXex, L" MMXex"},
        {ProcessorFacts::MMX, L" MMX"},
        {ProcessorFacts::SSE, L" SSE"},
        {ProcessorFacts::SSE2, L" SSE2"},
        {ProcessorFacts::SSE3, L" SSE3"},
        {ProcessorFacts::SSSE3, L" SSSE3"},
        {ProcessorFacts::SSE41, L" SSE41"},
        {ProcessorFacts::SSE42, L" SSE42"},
        {ProcessorFacts::SSE4A, L" SSE4A"},
        {ProcessorFacts::SSE5, L" SSE5"},
        {ProcessorFacts::Now3DEx, L" 3DNow!ex"},
        {ProcessorFacts::Now3D, L" 3DNow!"},
        {ProcessorFacts::Bits64, L" 64 bits"},
        {ProcessorFacts::DEP, L" DEP"},
    };
    std::wstring text = L"Processor: " + processor.vendor + L", " + processor.name + L", " +
                        std::to_wstring(processor.mhz) + L" MHz";
    // Features appear in the table's order, not bit order, each name bringing its own leading
    // space.
    for (const auto& [feature, name] : kFeatures) {
        if (processor.features & feature) {
            text += name;
        }
    }
    return text;
}

ExceptionReportText BuildExceptionReport(const CrashFacts& facts, const CrashSystemInfo& system) {
    ReportBuilder out(BoundedCrashMessage(facts.exceptionMessage));
    out.AddLine(L"Main thread Id: " + std::to_wstring(facts.mainThreadId));
    out.AddLine(L"Exception thread Id: " + std::to_wstring(facts.failingThreadId));
    out.AddLine(L"");
    // When the main thread failed, its stack is the failing stack, so it is not added a second
    // time.
    const bool mainFailed = facts.failingThreadId == facts.mainThreadId;
    out.AddThread(mainFailed ? L"[main thread]" : L"[" + facts.failingThreadClass + L"]",
                  facts.failingStack);
    if (!mainFailed && facts.mainStackTaken) {
        out.AddThread(L"[main thread]", facts.mainStack);
    }
    for (size_t i = 0; i < facts.workerStacks.size(); ++i) {
        const ThreadStack& worker = facts.workerStacks[i];
        // A worker is added only if its whole bounded stack still fits. The first that does not
        // fit ends the loop with a note counting it and all after it: with 5 workers and the third
        // not fitting, the note reads "(3 more threads left out)".
        if (out.ReportChars() + CharsOf(Bounded(worker.frames)) > kMaxStackSectionChars) {
            out.AddLine(L"(" + std::to_wstring(facts.workerStacks.size() - i) +
                        L" more threads left out)");
            out.AddLine(L"");
            break;
        }
        out.AddThread(L"[" + worker.className + L"]", worker.frames);
    }
    // The system facts come after the bound check, so they are never left out and do not count
    // against kMaxStackSectionChars.
    AddSystemInfo(out, facts, system);
    return std::move(out).Take();
}

} // namespace torvik
