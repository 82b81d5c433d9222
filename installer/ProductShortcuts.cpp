/*
 * Builds the installation's shortcut list from the site name, install folder, uninstaller path and
 * product version, giving each shortcut its file, target, working folder and description.
 */
#include "installer/ProductShortcuts.h"

#include "RiRavLib/Path.h"
#include "context/ProductNames.h"

std::vector<ShortcutSpec> ProductShortcutTable(const std::string& startMenuFolder,
                                               const std::string& adminToolsFolder, const std::string& siteName,
                                               const std::string& installDir, const std::string& uninstallerPath)
{
    const std::string version = kProductVersion;
    const std::string controlPanel = JoinPath(installDir, kControlPanelName);
    std::vector<ShortcutSpec> shortcuts;

    ShortcutSpec sitePanel;
    sitePanel.shortcutFile = JoinPath(startMenuFolder, siteName + " Control Panel.lnk");
    sitePanel.target = controlPanel;
    sitePanel.workingDirectory = installDir;
    sitePanel.description = "Corvane " + siteName + " " + version + " Control Panel";
    shortcuts.push_back(sitePanel);

    ShortcutSpec uninstall;
    uninstall.shortcutFile = JoinPath(startMenuFolder, "Uninstall " + siteName + ".lnk");
    uninstall.target = uninstallerPath;
    // The uninstaller is started with the site name as its only argument.
    uninstall.arguments = siteName;
    uninstall.workingDirectory = installDir;
    uninstall.description = "Uninstall Corvane Vantrel " + version;
    shortcuts.push_back(uninstall);

    // An empty folder leaves out the third shortcut, so the table has two entries instead of
    // three.
    if (!adminToolsFolder.empty()) {
        ShortcutSpec adminPanel;
        adminPanel.shortcutFile = JoinPath(adminToolsFolder, siteName + " Control Panel.lnk");
        adminPanel.target = controlPanel;
        adminPanel.workingDirectory = installDir;
        // Unlike the Start-menu panel's description, this one names the product, not the site, so
        // two sites' entries here read alike.
        adminPanel.description = "Corvane Vantrel " + version + " Control Panel";
        shortcuts.push_back(adminPanel);
    }
    return shortcuts;
}
