/*
 * Tests CrashReporter, which turns an unhandled exception into a crash report form and a dialog.
 * It reads stacks, running workers, system information and up time from a CrashPlatform, and takes
 * secrets from a callback. It hands the form to a CrashReportOutlet, which sends it in the
 * background and shows the dialog. Handle returns whether a report was made. It orders the stacks
 * as the exception thread, then the main thread, then other workers, drains the buffered
 * diagnostic lines, caps the number of open dialogs and refuses to run inside itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/Text.h"
#include "protocol/Cipher.h"
#include "support/CrashReportPost.h"
#include "support/CrashReporter.h"

namespace torvik {
namespace {

// The main thread is fixed at id 1, and only threads listed in stacks have a stack to give.
class FakeCrashPlatform : public CrashPlatform {
public:
    std::map<uint32_t, std::vector<std::wstring>> stacks;
    std::vector<RunningWorker> workers;
    bool failSystemInfo = false;

    uint32_t MainThreadId() const override { return 1; }
    // nullopt means the thread's stack could not be taken, and the tests expect that worker to be
    // left out of the report.
    std::optional<std::vector<std::wstring>> StackOf(uint32_t threadId) override {
        const auto it = stacks.find(threadId);
        if (it == stacks.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::vector<RunningWorker> RunningWorkers() override { return workers; }
    // Throwing here lets a test make the handling itself fail.
    CrashSystemInfo SystemInfo() override {
        if (failSystemInfo) {
            throw std::runtime_error("no system information");
        }
        CrashSystemInfo s;
        s.applicationFile = L"C:\\Torvik\\updater.exe";
        s.applicationVersion = L"1.0.0.67";
        s.windowsVersionLine = L"Windows 7, version 6.1, build 7601, 32-bit";
        return s;
    }
    double UpSeconds() override { return 3725; }
};

// Records forms and dialogs instead of sending or showing them. onDialog lets a test act while a
// dialog is being shown.
class RecordingOutlet : public CrashReportOutlet {
public:
    std::vector<MultipartFields> sent;
    std::vector<std::pair<std::wstring, std::wstring>> dialogs;
    std::function<void()> onDialog;

    void SendInBackground(MultipartFields form) override { sent.push_back(std::move(form)); }
    void ShowDialog(const std::wstring& message, const std::wstring& details) override {
        dialogs.emplace_back(message, details);
        if (onDialog) {
            onDialog();
        }
    }
};

// Returns (missing) for an absent field, so a missing field fails the comparison with a readable
// value.
std::wstring Field(const MultipartFields& form, const std::wstring& name) {
    for (const auto& f : form.TextFields()) {
        if (f.name == name) {
            return f.value;
        }
    }
    return L"(missing)";
}

class CrashReporterTest : public ::testing::Test {
protected:
    FakeCrashPlatform platform;
    RecordingOutlet outlet;
    std::vector<std::wstring> secrets;
    // The callback reads the fixture's secrets, so values a test sets after construction still
    // apply.
    CrashReporter reporter{platform, outlet, [this] { return secrets; }};

    UnhandledException WorkerException() const {
        // The exception comes from thread 7, named TThreadScan, and carries its own stack.
        return {L"ETorvikError", L"Disk full", 0x401000, 7, L"TThreadScan", {L"scan frame"}};
    }
};

TEST_F(CrashReporterTest, AWorkerExceptionIsSentOnceWithTheMainAndOtherStacks) {
    // The platform's stack for thread 7 is never used: the exception brings its own, as the report
    // text shows.
    platform.stacks = {{1, {L"main frame"}}, {8, {L"icons frame"}}, {7, {L"not taken again"}}};
    // Thread 9 has no stack in the fake, so it gets no section.
    platform.workers = {{7, L"TThreadScan"}, {8, L"TThreadIcons"}, {9, L"TEnded"}};
    EXPECT_TRUE(reporter.Handle(WorkerException()));

    ASSERT_EQ(outlet.sent.size(), 1u);
    const MultipartFields& form = outlet.sent[0];
    // The application field holds the file name without its folder.
    EXPECT_EQ(Field(form, L"Application"), L"updater.exe");
    EXPECT_EQ(Field(form, L"Build"), L"1.0.0.67");
    EXPECT_EQ(Field(form, L"Exception"), L"Disk full");
    EXPECT_EQ(Field(form, L"WindowsVersion"), L"Windows 7, version 6.1, build 7601, 32-bit");
    const std::wstring report = Field(form, L"ExceptionReport");
    // The report holds both thread ids, then the exception thread's section, the main thread's,
    // the other workers', and then the Addition info part. A blank line separates the sections.
    EXPECT_EQ(report.find(L"Main thread Id: 1\r\nException thread Id: 7\r\n\r\n[TThreadScan]\r\n"
                          L"scan frame\r\n\r\n[main thread]\r\nmain frame\r\n\r\n"
                          L"[TThreadIcons]\r\nicons frame\r\n\r\nAddition info:"),
              0u);
    EXPECT_EQ(report.find(L"TEnded"), std::wstring::npos) << "a stack not taken has no header";
    const std::wstring details = Field(form, L"Details");
    EXPECT_EQ(DecryptX(std::string(details.begin(), details.end()), kCrashReportKey),
              "Program up time:::1h 2m 5s (running)\r\n");

    ASSERT_EQ(outlet.dialogs.size(), 1u);
    EXPECT_EQ(outlet.dialogs[0].first, L"Disk full");
    // The dialog details list the message and then every frame, in the same order as the report.
    EXPECT_EQ(outlet.dialogs[0].second, L"Disk full\r\nscan frame\r\nmain frame\r\nicons frame");
}

TEST_F(CrashReporterTest, DiagnosticLinesGoWithTheNextReportOnly) {
    for (int i = 1; i <= 12; ++i) {
        // Twelve lines are buffered, and only the last ten go with a report.
        reporter.Diagnostics().Add(L"line " + std::to_wstring(i));
    }
    reporter.Handle(WorkerException());
    reporter.Handle(WorkerException());
    ASSERT_EQ(outlet.sent.size(), 2u);
    const auto plain = [](const MultipartFields& form) {
        const std::wstring hex = Field(form, L"AdditionalData");
        return DecryptX(std::string(hex.begin(), hex.end()), kCrashReportKey);
    };
    EXPECT_EQ(plain(outlet.sent[0]), "line 3\r\nline 4\r\nline 5\r\nline 6\r\nline 7\r\nline 8\r\n"
                                     "line 9\r\nline 10\r\nline 11\r\nline 12\r\n");
    // The first report empties the buffer, so the second carries no lines.
    EXPECT_EQ(plain(outlet.sent[1]), "");
}

// A fault's report goes where its caller says (sent before the process
// ends), with the same text and the diagnostic lines gathered so far.
TEST_F(CrashReporterTest, AReportForAnotherOutletGoesThereOnlyWithTheDiagnosticLines) {
    platform.stacks = {{1, {L"main frame"}}};
    reporter.Diagnostics().Add(L"14:05:09.120 TThreadScan started");
    RecordingOutlet now;
    // The given outlet receives the form, and neither a form nor a dialog reaches the usual
    // outlet.
    EXPECT_TRUE(reporter.Handle(WorkerException(), now));
    EXPECT_TRUE(outlet.sent.empty());
    EXPECT_TRUE(outlet.dialogs.empty());
    ASSERT_EQ(now.sent.size(), 1u);
    EXPECT_EQ(Field(now.sent[0], L"Exception"), L"Disk full");
    const std::wstring hex = Field(now.sent[0], L"AdditionalData");
    EXPECT_EQ(DecryptX(std::string(hex.begin(), hex.end()), kCrashReportKey),
              "14:05:09.120 TThreadScan started\r\n");
    EXPECT_EQ(TextToLines(Field(now.sent[0], L"ExceptionReport"))[3], L"[TThreadScan]");

    // The usual outlet gets the next one, without the lines taken already.
    EXPECT_TRUE(reporter.Handle(WorkerException()));
    ASSERT_EQ(outlet.sent.size(), 1u);
    const std::wstring next = Field(outlet.sent[0], L"AdditionalData");
    EXPECT_EQ(DecryptX(std::string(next.begin(), next.end()), kCrashReportKey), "");
    EXPECT_EQ(now.sent.size(), 1u);
}

TEST_F(CrashReporterTest, BeyondElevenOpenDialogsReportsAreSentButNotShown) {
    // Each report is followed by a dialog counted as open, and at most eleven are shown at once.
    for (int i = 0; i < 11; ++i) {
        reporter.Handle(WorkerException());
        reporter.DialogOpened();
    }
    EXPECT_EQ(outlet.dialogs.size(), 11u);
    reporter.Handle(WorkerException());
    EXPECT_EQ(outlet.sent.size(), 12u);
    EXPECT_EQ(outlet.dialogs.size(), 11u);
    // Closing one dialog frees a slot, so the next report is shown again.
    reporter.DialogClosed();
    reporter.Handle(WorkerException());
    EXPECT_EQ(outlet.dialogs.size(), 12u);
}

TEST_F(CrashReporterTest, FailuresInsideTheHandlingStartNoSecondReport) {
    outlet.onDialog = [this] {
        // A Handle call made while a report is being handled returns false and sends nothing.
        EXPECT_FALSE(reporter.Handle(WorkerException())) << "no report from inside a report";
        throw std::runtime_error("dialog failed");
    };
    // The dialog throwing does not undo the report: Handle still returns true and the form has
    // been sent.
    EXPECT_TRUE(reporter.Handle(WorkerException()));
    EXPECT_EQ(outlet.sent.size(), 1u);

    platform.failSystemInfo = true;
    // A failure while gathering system information ends the handling with false before anything is
    // sent.
    EXPECT_FALSE(reporter.Handle(WorkerException()));
    EXPECT_EQ(outlet.sent.size(), 1u);
    platform.failSystemInfo = false;
    outlet.onDialog = nullptr;
    EXPECT_TRUE(reporter.Handle(WorkerException())) << "the guard is released after a failure";
}

TEST_F(CrashReporterTest, SecretsLeaveTheDialogAndThePost) {
    secrets = {L"hunter2"};
    UnhandledException e = WorkerException();
    e.message = L"password hunter2 refused";
    reporter.Handle(e);
    ASSERT_EQ(outlet.sent.size(), 1u);
    for (const auto& f : outlet.sent[0].TextFields()) {
        EXPECT_EQ(f.value.find(L"hunter2"), std::wstring::npos) << f.name;
    }
    ASSERT_EQ(outlet.dialogs.size(), 1u);
    // The dialog message is masked, as is every posted field.
    EXPECT_EQ(outlet.dialogs[0].first, L"password ***** refused");
    EXPECT_EQ(outlet.dialogs[0].second.find(L"hunter2"), std::wstring::npos);
}

// The whole message loses its secrets before the report's bound cuts it: a
// cut through the password would leave its first letters behind.
TEST_F(CrashReporterTest, ASecretIsRedactedBeforeTheMessageIsCut) {
    secrets = {L"hunter2"};
    UnhandledException e = WorkerException();
    // The password sits at the message bound. Masking first means only stars reach the cut, so no
    // leading letters of the password survive.
    e.message = std::wstring(kMaxCrashMessageChars - 8, L'x') + L" hunter2 and more";
    reporter.Handle(e);
    ASSERT_EQ(outlet.sent.size(), 1u);
    for (const auto& f : outlet.sent[0].TextFields()) {
        EXPECT_EQ(f.value.find(L"hunt"), std::wstring::npos) << f.name;
    }
    ASSERT_EQ(outlet.dialogs.size(), 1u);
    EXPECT_EQ(outlet.dialogs[0].first.find(L"hunt"), std::wstring::npos);
    EXPECT_NE(outlet.dialogs[0].first.find(L"x ****"), std::wstring::npos);
}

// A one-letter password masks that letter where it stands alone in the
// message, and leaves the stacks, in the report and in the dialog, whole.
TEST_F(CrashReporterTest, AOneLetterSecretLeavesTheStacksWhole) {
    secrets = {L"s"};
    platform.stacks = {{1, {L"main frame: s"}}};
    UnhandledException e = WorkerException();
    e.message = L"password s refused";
    e.stack = {L"scan frames"};
    reporter.Handle(e);
    ASSERT_EQ(outlet.sent.size(), 1u);
    // The lone s is masked in the message, while scan frames and the main thread's main frame: s
    // stay whole in the report and the dialog.
    EXPECT_EQ(Field(outlet.sent[0], L"Exception"), L"password * refused");
    const std::wstring report = Field(outlet.sent[0], L"ExceptionReport");
    EXPECT_NE(report.find(L"[TThreadScan]\r\nscan frames\r\n\r\n[main thread]\r\nmain frame: s"),
              std::wstring::npos)
        << report;
    EXPECT_NE(report.find(L"Exception message: password * refused."), std::wstring::npos);
    ASSERT_EQ(outlet.dialogs.size(), 1u);
    EXPECT_EQ(outlet.dialogs[0].first, L"password * refused");
    EXPECT_EQ(outlet.dialogs[0].second, L"password * refused\r\nscan frames\r\nmain frame: s");
}

} // namespace
} // namespace torvik
