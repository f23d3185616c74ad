/*
 * Decides whether this run is an installer run and, if so, drives it in the wizard. The platform
 * services, icon helpers and install actions live on this stack frame for the wizard's whole modal
 * run, since the flow and the wizard refer to them. The flow and the wizard point at each other.
 * The flow's OnCreate follows a successful Create but comes before the uninstall switch and
 * RunModal.
 */
#include "app/InstallerRun.h"

#include "app/BrowserEmulationSetup.h"
#include "app/InstallWizard.h"
#include "inventory/ExeDetails.h"
#include "inventory/ShellOperations.h"
#include "inventory/ShortcutIcons.h"
#include "platform/win32/Win32IconResources.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32VersionInfo.h"
#include "support/InstallRules.h"
#include "ui/InstallFlow.h"

namespace torvik::app {

bool CheckInstallation(const AppFolders& folders, InstallationParameters& params) {
    const bool uninstall = folders.Env().args.IsParam(L"uninstall");
    if (!uninstall && !AppNeedsInstallation(folders)) {
        return false;
    }
    const win32::Win32ShellLinks links;
    const win32::Win32OsVersion os;
    const win32::Win32VersionInfo versions;
    ShellOperations shell(folders, links, os);
    const ShortcutIcons icons(folders, links);
    const win32::Win32IconResources iconResources;
    const IconChanger iconChanger(iconResources, folders.Env().fs, folders.Env().dialogs,
                                  [](unsigned milliseconds) { ::Sleep(milliseconds); });
    const InstallActions actions(folders, icons, shell, iconChanger, params);

    InstallWizard wizard({params.ProgramName,
                          GetEXEversion(versions, folders.Env().processes.ExecutablePath()),
                          folders.AppHasAdminPrivileges()});
    InstallFlow flow({folders, actions, shell, PresetBrowserEmulationFor}, params, wizard);
    wizard.SetFlow(flow);
    if (!wizard.Create()) {
        // True even when the wizard window cannot be created, so the caller still treats the run
        // as an installer run.
        return true;
    }
    flow.OnCreate();
    if (uninstall) {
        wizard.UnInstall();
    }
    wizard.RunModal();
    return true;
}

} // namespace torvik::app
