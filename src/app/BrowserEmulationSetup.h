#pragma once
#include <string>

#include "platform/Dialogs.h"
#include "platform/Processes.h"

namespace torvik::app {

// The major version of this system's Internet Explorer (-1 when unknown).
int InstalledInternetExplorerMajor();

// The main window's first step: stores the emulation value the embedded
// pages need for the running executable; a changed value ends the process
// with the restart message.
void CheckBrowserEmulationAtStart(Dialogs& dialogs, Processes& processes);

// Stores that value for exeName without a message, as an installation does
// for the copy it makes.
void PresetBrowserEmulationFor(const std::wstring& exeName);

} // namespace torvik::app
