/*
 * Names the shortcut folders before anything is changed, then turns the shortcut table into one
 * transaction group. NameShortcutFolders looks up the Programs folder, then Administrative Tools.
 * A lookup that throws UnspellablePath is reported on the console and, in interactive mode, in an
 * error box, then ends the run with SilentExit. CreateProductShortcuts adds each table entry to a
 * ShortcutGroup bound to the transaction.
 */
#include "installer/ProductShortcuts.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/SystemPath.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "context/ShellFolders.h"
#include "transaction/FailurePolicy.h"

namespace {

// Returns the looked-up folder; only UnspellablePath is caught, and it becomes SilentExit with
// exitCode.
std::string FolderOrStop(const InstallParams& params, std::string (*lookup)(), int exitCode, const char* caption)
{
    try {
        return lookup();
    } catch (const UnspellablePath& e) {
        ConsoleLine(std::string(e.what()) + ", aborting");
        ShowErrorBoxIfInteractive(params, e.what(), caption);
        throw SilentExit{exitCode};
    }
}

}  // namespace

ShortcutFolders NameShortcutFolders(const InstallParams& params)
{
    // The codes the directory step gives for a folder it cannot create.
    const int startMenuCode = params.interactive ? ExitDirectoryUnusable : ExitDirectoryNotCreated;
    ShortcutFolders folders;
    folders.startMenu = JoinPath(FolderOrStop(params, &GetProgramsFolder, startMenuCode, "Directory Creation Failed"),
                                 "Corvane " + params.siteName);
    // An unnameable Administrative Tools folder ends the run with the shortcut step's code and
    // caption.
    folders.adminTools =
        FolderOrStop(params, &GetCommonAdminToolsFolder, ExitShortcutFailed, "Creating Shortcut Failed");
    return folders;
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
