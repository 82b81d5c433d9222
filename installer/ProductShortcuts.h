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

// Makes the shortcuts for the transaction's site and installation (Windows).
// A shortcut whose failure was accepted stays in the group with nothing to
// undo.
ShortcutGroup CreateProductShortcuts(Transaction& transaction, const std::string& startMenuFolder);
// The same with the Administrative Tools folder given.
ShortcutGroup CreateProductShortcuts(Transaction& transaction, const std::string& startMenuFolder,
                                     const std::string& adminToolsFolder);
