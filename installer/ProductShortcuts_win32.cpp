#include "installer/ProductShortcuts.h"

#include "context/InstallParams.h"
#include "context/ShellFolders.h"

ShortcutGroup CreateProductShortcuts(const std::string& startMenuFolder)
{
    return CreateProductShortcuts(startMenuFolder, GetCommonAdminToolsFolder());
}

ShortcutGroup CreateProductShortcuts(const std::string& startMenuFolder, const std::string& adminToolsFolder)
{
    const InstallParams& params = TheInstallParams();
    // A shortcut that ends the installation unwinds this group, which takes
    // the shortcuts made before it along.
    ShortcutGroup group;
    for (const ShortcutSpec& shortcut : ProductShortcutTable(startMenuFolder, adminToolsFolder, CurrentSiteName(),
                                                         params.installDir, params.uninstallerPath))
        group.Add(shortcut);
    return group;
}
