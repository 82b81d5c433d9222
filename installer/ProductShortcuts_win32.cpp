#include "installer/ProductShortcuts.h"

#include "context/InstallParams.h"
#include "context/ShellFolders.h"

ShortcutGroup CreateProductShortcuts(Transaction& transaction, const std::string& startMenuFolder)
{
    return CreateProductShortcuts(transaction, startMenuFolder, GetCommonAdminToolsFolder());
}

ShortcutGroup CreateProductShortcuts(Transaction& transaction, const std::string& startMenuFolder,
                                     const std::string& adminToolsFolder)
{
    const InstallParams& params = transaction.Params();
    // A shortcut that ends the installation unwinds this group, which takes
    // the shortcuts made before it along.
    ShortcutGroup group(transaction);
    for (const ShortcutSpec& shortcut : ProductShortcutTable(startMenuFolder, adminToolsFolder, params.siteName,
                                                             params.installDir, params.uninstallerPath))
        group.Add(shortcut);
    return group;
}
