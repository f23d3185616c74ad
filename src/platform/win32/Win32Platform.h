/*
 * Declares the Win32 classes behind the platform interfaces for shell folders, processes, dialogs,
 * the desktop, named mutexes and the clock. Each method overrides its interface's function. Only
 * Win32Dialogs holds data, the caption for its plain dialogs.
 */
#pragma once
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"
#include "platform/ShellFolders.h"

namespace torvik::win32 {

class Win32ShellFolders : public ShellFolders {
public:
    std::wstring SpecialFolderPath(Csidl folder) const override;
};

// The system's processes: this process's path and elevation, and starting others through the
// shell, elevated or through CreateProcessW.
class Win32Processes : public Processes {
public:
    std::wstring ExecutablePath() const override;
    bool IsElevated() const override;
    bool RunElevated(const std::wstring& exe, const std::wstring& params,
                     WindowHandle owner) override;
    ElevatedRun RunElevatedEx(const std::wstring& exe, const std::wstring& params,
                              const std::wstring& folder, WindowHandle owner, bool wait) override;
    intptr_t ShellOpen(const std::wstring& file, const std::wstring& params,
                       const std::wstring& folder) override;
    uint32_t StartCommandLine(const std::wstring& commandLine, ShowMode show,
                              bool newConsole) override;
    uint32_t ProcessId() const override;
    std::vector<RunningProcess> RunningProcesses() const override;
    // Ends the whole process with code and never returns to the caller.
    [[noreturn]] void ExitProcess(unsigned code) override;
};

class Win32Dialogs : public Dialogs {
public:
    // applicationTitle: the caption of the plain dialogs.
    explicit Win32Dialogs(std::wstring applicationTitle)
        : applicationTitle_(std::move(applicationTitle)) {}
    void ShowMessage(const std::wstring& text) override;
    void ShowPlainDialog(const std::wstring& text) override;
    bool AskOkCancel(WindowHandle owner, const std::wstring& text,
                     const std::wstring& caption) override;
    bool AskYesNo(WindowHandle owner, const std::wstring& text,
                  const std::wstring& caption) override;

private:
    // Set once at construction and read only by ShowPlainDialog.
    std::wstring applicationTitle_;
};

// Window lookup, messages and placement, with WindowHandle cast to HWND in each call.
class Win32Desktop : public Desktop {
public:
    WindowHandle FindTopLevelWindow(const std::wstring& className,
                                    const std::wstring& title) const override;
    void SendMessageTo(WindowHandle window, unsigned message) override;
    bool ForceForegroundWindow(WindowHandle window) override;
    WindowHandle ForegroundWindow() const override;
    Rect WindowRect(WindowHandle window) const override;
    std::wstring WindowClassName(WindowHandle window) const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
};

// Named mutexes used as system-wide markers; Create leaves its handle open for the life of the
// process.
class Win32NamedMutexes : public NamedMutexes {
public:
    bool Exists(const std::wstring& name) const override;
    bool Create(const std::wstring& name) override;
};

class Win32Clock : public Clock {
public:
    double Now() const override;
};

} // namespace torvik::win32
