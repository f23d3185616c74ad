#pragma once
#include "inventory/AppFolders.h"
#include "support/InstallationParameters.h"

namespace torvik::app {

// Whether this run is an installation or uninstallation run, which then
// runs here, in the wizard, and the process must end without a main window:
// "uninstall" shows the wizard in uninstall mode; a setup file, a copy on
// the desktop or "ForceInstall" the installation wizard (never with
// "noinstall").
bool CheckInstallation(const AppFolders& folders, InstallationParameters& params);

} // namespace torvik::app
