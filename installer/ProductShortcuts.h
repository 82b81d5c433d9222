// The product's shortcuts: the control panel and the uninstaller in the
// site's Start-menu folder, and the control panel among the common
// Administrative Tools when the system has that folder.
#pragma once

#include "transaction/ShortcutStep.h"

#include <string>
#include <vector>

// The shortcuts in the order they are made; the third only when
// adminToolsFolder is not empty.
std::vector<ShortcutSpec> ProductShortcutTable(const std::string& startMenuFolder,
                                               const std::string& adminToolsFolder, const std::string& siteName,
                                               const std::string& installDir, const std::string& uninstallerPath);

// Where the shortcuts go: the site's Start-menu folder ("Corvane <site>" in
// the user's Programs folder) and the Administrative Tools folder (may be
// empty).
struct ShortcutFolders {
    std::string startMenu;
    std::string adminTools;
};

// Names both folders (Windows), before anything changes: one that the ANSI
// code page cannot name, even by a short name, ends the run there with its
// step's exit code (the Start-menu folder's directory step, the shortcut
// step), a line saying which folder and what to do, and in interactive mode
// an error box, instead of failing half-way through the installation.
ShortcutFolders NameShortcutFolders(const InstallParams& params);

// Makes the shortcuts for the transaction's site and installation (Windows).
// A shortcut whose failure was accepted stays in the group with nothing to
// undo.
ShortcutGroup CreateProductShortcuts(Transaction& transaction, const std::string& startMenuFolder,
                                     const std::string& adminToolsFolder);
