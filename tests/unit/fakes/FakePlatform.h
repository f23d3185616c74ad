/*
 * Stands in for the operating-system services the program uses: shell folders, processes, message
 * boxes, top-level windows, named mutexes, the OS version, the per-user registry and the clock.
 * Each fake keeps its state in public fields that a test seeds before the call and inspects
 * afterwards. Calls that would act on the system are appended to vectors in call order instead of
 * being carried out. FakeProcesses ends a run by throwing ProcessExited, and FakeDialogs answers
 * both kinds of question from one queue taken front first, so the order of questions in the code
 * under test matters.
 */
#pragma once
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Error.h"
#include "common/Text.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/OsVersion.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"

namespace torvik::testing {

// Folders come only from the map; an unset folder yields an empty path, which the code under test
// has to treat as absent.
class FakeShellFolders : public ShellFolders {
public:
    std::map<Csidl, std::wstring> folders;
    std::wstring SpecialFolderPath(Csidl folder) const override {
        const auto it = folders.find(folder);
        return it == folders.end() ? std::wstring() : it->second;
    }
};

// What ExitProcess throws in tests, so that a test can see the process end.
struct ProcessExited {
    // The code given to ExitProcess, for the test to check after catching.
    unsigned code;
};

class FakeProcesses : public Processes {
public:
    std::wstring exePath = L"C:\\Tools\\X\\updater.exe";
    bool elevated = false;
    struct Start {
        std::wstring exe, params;
        WindowHandle owner;
    };
    std::vector<Start> elevatedStarts;
    // RunElevatedEx: every start, and what the next ones answer.
    struct ElevatedExStart {
        std::wstring exe, params, folder;
        WindowHandle owner;
        bool wait;
    };
    std::vector<ElevatedExStart> elevatedExStarts;
    ElevatedRun elevatedRun{true, 0};
    // ShellOpen: every call, and its answer.
    std::vector<Start> shellOpens; // owner unused
    std::vector<std::wstring> shellOpenFolders;
    // Returned by every ShellOpen; tests compare ShellExecW results against this 42 to see that
    // the call reached the shell.
    intptr_t shellOpenResult = 42;
    // StartCommandLine: every start; a command line in failingStarts throws.
    struct CommandStart {
        std::wstring commandLine;
        ShowMode show;
        bool newConsole;
    };
    std::vector<CommandStart> commandStarts;
    std::set<std::wstring> failingStarts;
    // The running processes; this one has the id processId.
    uint32_t processId = 100;
    // By default one entry runs, with id 100 matching processId.
    std::vector<RunningProcess> running{{100, 1, L"updater.exe"}};
    // The running processes by name: the first is this one, the others
    // were started by a process that is not running.
    void SetRunning(const std::vector<std::wstring>& names) {
        // Example: SetRunning({L"a.exe", L"b.exe"}) gives ids 100 and 201, both with 1 as their
        // second field; the first id is whatever processId holds at the call.
        running.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            running.push_back({i == 0 ? processId : 200 + static_cast<uint32_t>(i), 1, names[i]});
        }
    }

    std::wstring ExecutablePath() const override { return exePath; }
    bool IsElevated() const override { return elevated; }
    bool RunElevated(const std::wstring& exe, const std::wstring& params,
                     WindowHandle owner) override {
        elevatedStarts.push_back({exe, params, owner});
        // Always reports a successful start; nothing is run.
        return true;
    }
    ElevatedRun RunElevatedEx(const std::wstring& exe, const std::wstring& params,
                              const std::wstring& folder, WindowHandle owner, bool wait) override {
        elevatedExStarts.push_back({exe, params, folder, owner, wait});
        return elevatedRun;
    }
    intptr_t ShellOpen(const std::wstring& file, const std::wstring& params,
                       const std::wstring& folder) override {
        // Owner is recorded as 0 because ShellOpen takes no window.
        shellOpens.push_back({file, params, 0});
        shellOpenFolders.push_back(folder);
        return shellOpenResult;
    }
    uint32_t StartCommandLine(const std::wstring& commandLine, ShowMode show,
                              bool newConsole) override {
        // A failing start throws before it is recorded, so commandStarts holds only the starts
        // that succeeded.
        if (failingStarts.count(commandLine) != 0) {
            throw TorvikError(L"System Error.  Code: 2.");
        }
        commandStarts.push_back({commandLine, show, newConsole});
        // The first recorded start returns 1001, the second 1002, and so on.
        return 1000 + static_cast<uint32_t>(commandStarts.size());
    }
    uint32_t ProcessId() const override { return processId; }
    std::vector<RunningProcess> RunningProcesses() const override { return running; }
    // Throwing keeps the [[noreturn]] promise without ending the test binary.
    [[noreturn]] void ExitProcess(unsigned code) override { throw ProcessExited{code}; }
};

// Records every box; answers OK/Cancel and Yes/No questions from one script
// (OK or Yes when the script has run out).
class FakeDialogs : public Dialogs {
public:
    std::vector<std::wstring> messages;     // every box without a question
    std::vector<std::wstring> plainDialogs; // those of them captioned with the title
    std::vector<std::wstring> questions;
    std::vector<std::wstring> captions; // of the questions
    // Taken front first; once it is empty, every question is answered true.
    std::deque<bool> answers;

    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    void ShowPlainDialog(const std::wstring& text) override {
        messages.push_back(text);
        plainDialogs.push_back(text);
    }
    // The owner window is ignored, here and in AskYesNo.
    bool AskOkCancel(WindowHandle, const std::wstring& text, const std::wstring& caption) override {
        return Answer(text, caption);
    }
    bool AskYesNo(WindowHandle, const std::wstring& text, const std::wstring& caption) override {
        return Answer(text, caption);
    }

private:
    // Both kinds of question share this queue and these records, so a test scripts its answers in
    // asking order, whatever the kind.
    bool Answer(const std::wstring& question, const std::wstring& caption) {
        questions.push_back(question);
        captions.push_back(caption);
        if (answers.empty()) {
            return true;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
};

class FakeDesktop : public Desktop {
public:
    struct TopWindow {
        std::wstring className, title;
        WindowHandle handle;
    };
    std::vector<TopWindow> topWindows;
    std::vector<std::pair<WindowHandle, unsigned>> sent;
    std::vector<WindowHandle> activated;
    WindowHandle foreground = 0;
    Rect foregroundRect;
    std::wstring foregroundClass = L"SomeApp";
    int screenWidth = 1920, screenHeight = 1080;

    WindowHandle FindTopLevelWindow(const std::wstring& className,
                                    const std::wstring& title) const override {
        // The first window whose class and title both match exactly wins; 0 means none was found.
        for (const auto& w : topWindows) {
            if (w.className == className && w.title == title) {
                return w.handle;
            }
        }
        return 0;
    }
    void SendMessageTo(WindowHandle w, unsigned message) override { sent.emplace_back(w, message); }
    bool ForceForegroundWindow(WindowHandle w) override {
        activated.push_back(w);
        return true;
    }
    WindowHandle ForegroundWindow() const override { return foreground; }
    // Every handle gets the same rectangle, and WindowClassName the same class, regardless of
    // which window is asked about.
    Rect WindowRect(WindowHandle) const override { return foregroundRect; }
    std::wstring WindowClassName(WindowHandle) const override { return foregroundClass; }
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
};

class FakeMutexes : public NamedMutexes {
public:
    std::set<std::wstring> existing;
    std::vector<std::wstring> created;
    bool Exists(const std::wstring& name) const override { return existing.count(name) != 0; }
    // Succeeds even for a name that already exists, and records it again, so duplicates appear
    // twice in created.
    bool Create(const std::wstring& name) override {
        created.push_back(name);
        existing.insert(name);
        return true;
    }
};

class FakeOsVersion : public OsVersion {
public:
    // Defaults to an NT-family version 10.0 with an empty extra text unless a test passes another.
    explicit FakeOsVersion(OsVersionInfo info = {OsVersionInfo::WindowsNT, 10, 0, 19045, L""})
        : info(std::move(info)) {}
    OsVersionInfo Query() const override { return info; }
    OsVersionInfo info;
};

// Values by key and name, both ignoring letter case as the registry does.
class FakeUserRegistry : public UserRegistry {
public:
    std::map<std::pair<std::wstring, std::wstring>, uint32_t> values;
    bool failWrites = false;
    int writes = 0;

    std::optional<uint32_t> ReadDword(const std::wstring& key,
                                      const std::wstring& name) const override {
        const auto it = values.find(Key(key, name));
        return it == values.end() ? std::nullopt : std::optional<uint32_t>(it->second);
    }
    bool WriteDword(const std::wstring& key, const std::wstring& name, uint32_t value) override {
        // With failWrites set, a write returns false and changes neither values nor the writes
        // counter.
        if (failWrites) {
            return false;
        }
        ++writes;
        values[Key(key, name)] = value;
        return true;
    }
    // Both parts go through LowerCaseAscii, so keys that differ only in letter case meet in one
    // entry; a test seeding values directly must build its key with this function.
    static std::pair<std::wstring, std::wstring> Key(const std::wstring& key,
                                                     const std::wstring& name) {
        return {LowerCaseAscii(key), LowerCaseAscii(name)};
    }
};

class FakeClock : public Clock {
public:
    // Fixed until a test sets it; Now only returns this field.
    double now = 45000.5;
    double Now() const override { return now; }
};

} // namespace torvik::testing
