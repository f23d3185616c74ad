/*
 * Checks the exact command lines built for delayed deletion, for opening a folder and for
 * selecting a file in explorer, and the removal of enclosing quotes. The expected strings include
 * every doubled space, so any change in the spacing of the generated commands breaks these tests.
 */
#include <gtest/gtest.h>

#include "inventory/ShellCommands.h"

namespace torvik {
namespace {

TEST(ShellCommands, DelayedDeleteWaitsThenDeletesFileAndEmptiedFolder) {
    // With true the wait is choice with /T in seconds; the command then deletes the file and
    // removes its folder, given with a trailing backslash.
    EXPECT_EQ(DelayedDeleteCommand(L"C:\\Tools\\X\\updater.exe", 2, true),
              L"cmd.exe /C  choice /C Y /N /D Y /T 2   > nul & del \"C:\\Tools\\X\\updater.exe\" "
              L"& rmdir \"C:\\Tools\\X\\\" ");
    // Before Vista the wait is a ping in milliseconds.
    EXPECT_EQ(DelayedDeleteCommand(L"C:\\Tools\\X\\updater.exe", 5, false),
              L"cmd.exe /C  ping 1.1.1.1 -n 1 -w 5000  > nul & del \"C:\\Tools\\X\\updater.exe\" "
              L"& rmdir \"C:\\Tools\\X\\\" ");
}

TEST(ShellCommands, DelayedDeleteTakesPathsLiterally) {
    // A folder name that looks like a placeholder stays as it is.
    EXPECT_EQ(DelayedDeleteCommand(L"C:\\a {2} & b\\{1}.exe", 1, true),
              L"cmd.exe /C  choice /C Y /N /D Y /T 1   > nul & del \"C:\\a {2} & b\\{1}.exe\" "
              L"& rmdir \"C:\\a {2} & b\\\" ");
}

TEST(ShellCommands, EnclosingQuotesGoOnlyAsAPair) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // Only a leading and trailing quote together are removed. A lone quote, or a quote on one side
    // only, stays; two quotes become empty; "a" "b" loses just the outer pair.
    const Case cases[] = {
        {L"\"C:\\Tools\"", L"C:\\Tools"},
        {L"\"C:\\Tools", L"\"C:\\Tools"},
        {L"C:\\Tools\"", L"C:\\Tools\""},
        {L"\"", L"\""},
        {L"\"\"", L""},
        {L"\"a\" \"b\"", L"a\" \"b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripEnclosingQuotes(c.in), c.out) << c.in;
    }
}

TEST(ShellCommands, ExplorerCommandLines) {
    EXPECT_EQ(ExplorerFolderCommand(L"C:\\Tools\\X"), L"explorer.exe \"C:\\Tools\\X\"");
    EXPECT_EQ(ExplorerSelectCommand(L"C:\\Tools\\X\\a.exe"),
              L"explorer.exe /n,/select, \"C:\\Tools\\X\\a.exe\"");
}

} // namespace
} // namespace torvik
