// What the uninstaller may touch: only what an installation of the product
// can have recorded for the site being removed. "UninstallParam" is replayed
// with administrator rights, so a damaged or altered string must not turn
// into the deletion of a system file, a registry hive or the registration of
// a stranger's DLL.
//
// An installation records
//   - its install folder, the files in it, and the registrations (service,
//     COM server) of files in it;
//   - its Start-menu folder "Corvane <site>" in a Programs folder, and the
//     shortcuts in it;
//   - the shortcut "<site> Control Panel.lnk" in the Administrative Tools
//     folder;
//   - its own Uninstall entry, and for the default site the settings-file
//     association: the ".vrs" key and the keys of its ProgID
//     "Corvane.<site>.<version>.Settings".
// Anything else is refused. Paths are judged by their text, component by
// component: only absolute paths in the plain forms the installer writes
// ("C:\..." or "\\server\share\..."), never "\\?\" or "\\.\", relative
// paths, "." or ".." components, or components that Windows would shorten
// (trailing dots or blanks), so that what a path names is what its text
// says. Letters compare without regard to case; a double-byte character is
// one character, so its trail byte is never taken for a backslash or folded.
#pragma once

#include "context/UninstallRecord.h"

#include <string>
#include <vector>

struct InstallationScope {
    std::string site;        // "Vantrel" or "Vantrel-<name>"
    std::string installDir;  // the entry's "InstallDir"
    // The Programs folders in which the site's Start-menu folder can stand
    // (the user's and the common one).
    std::vector<std::string> programsFolders;
    std::string adminToolsFolder;  // may be empty
};

// Empty when the action stays within what the site's installation can have
// recorded; otherwise why it does not, for the line that refuses it.
std::string ReasonToRefuse(const UninstallAction& action, const InstallationScope& scope);
