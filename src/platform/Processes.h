#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace torvik {

// Opaque window handle (an HWND on Windows); 0 is no window.
using WindowHandle = std::uintptr_t;

// How a started program's first window shows (the SW_ values).
enum class ShowMode : int { Hidden = 0, Normal = 1 };

// The outcome of an elevated start.
struct ElevatedRun {
    bool started = false;  // a process came into being
    uint32_t exitCode = 0; // its exit code, when it was waited for
};

// One running process as the system lists it.
struct RunningProcess {
    uint32_t id = 0;
    uint32_t parentId = 0; // the process that started it, which may have ended since
    std::wstring name;     // the executable's file name, no folder
};

// The running process and starting others.
class Processes {
public:
    virtual ~Processes() = default;
    // Full path of the program's own executable.
    virtual std::wstring ExecutablePath() const = 0;
    virtual bool IsElevated() const = 0;
    // Starts exe elevated (verb "runas") without waiting; false when it could
    // not be started (refused by the user included).
    virtual bool RunElevated(const std::wstring& exe, const std::wstring& params,
                             WindowHandle owner) = 0;
    // ShellExecuteExW with the verb "runas", the folder when not empty and
    // SW_SHOWNORMAL; with wait, blocks (no messages handled) until the
    // process ends and reports its exit code. Not started when the user
    // refused the elevation or the file could not be run.
    virtual ElevatedRun RunElevatedEx(const std::wstring& exe, const std::wstring& params,
                                      const std::wstring& folder, WindowHandle owner,
                                      bool wait) = 0;
    // ShellExecuteW without owner, with the default verb and SW_SHOWNORMAL:
    // the shell's result, above 32 on success.
    virtual intptr_t ShellOpen(const std::wstring& file, const std::wstring& params,
                               const std::wstring& folder) = 0;
    // CreateProcessW of a command line (STARTF_USESHOWWINDOW with show,
    // NORMAL_PRIORITY_CLASS, no handles inherited, a console of its own when
    // newConsole); does not wait. Returns the new process's main thread id;
    // throws TorvikError with the system's text of the failure.
    virtual uint32_t StartCommandLine(const std::wstring& commandLine, ShowMode show,
                                      bool newConsole) = 0;
    // This process's id.
    virtual uint32_t ProcessId() const = 0;
    // Every running process, this one included.
    virtual std::vector<RunningProcess> RunningProcesses() const = 0;
    // Ends the process at once with the exit code.
    [[noreturn]] virtual void ExitProcess(unsigned code) = 0;
};

} // namespace torvik
