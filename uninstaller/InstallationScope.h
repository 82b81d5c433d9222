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
// Anything else is refused.
//
// A path is judged on what it names, not on how it is spelled. Its text must
// be absolute in the plain forms the installer writes ("C:\..." or
// "\\server\share\..."), never "\\?\" or "\\.\", relative paths, "." or ".."
// components, or components that Windows would shorten (trailing dots or
// blanks). What it lies in is then judged on the path as the machine names
// it: short names expanded to long ones, as wide text, since a long name may
// hold characters that the ANSI code page lacks (the installer records such
// folders in their short form). Letters compare without regard to case; a
// double-byte character is one character, so its trail byte is never taken
// for a backslash or folded.
//
// An install folder that no installation can have confines to nothing, so
// that every path is refused: a drive or share itself, the Windows folder or
// anything in it, a Program Files folder itself, the folder of the user
// profiles or a profile's own folder, and a folder whose name gives another
// site than the one removed (the installer names the site after its folder).
//
// A path inside may still lead elsewhere through a link (a junction, a
// symbolic link, a mounted volume: a reparse point). The verdict names the
// folders, from the installation's own folder down, that must not be links
// when the action is carried out; the path itself too when acting on it
// would act on a link's target (a folder removed, a program or DLL run). A
// file that is a link is deleted as a link. Links above the installation's
// folder are the administrator's choice.
#pragma once

#include "context/UninstallRecord.h"

#include <string>
#include <vector>

struct InstallationScope {
    std::string site;  // "Vantrel" or "Vantrel-<name>"
    // The folders as the machine names them (long forms, wide text).
    std::wstring installDir;  // the entry's "InstallDir"
    // The Programs folders in which the site's Start-menu folder can stand
    // (the user's and the common one).
    std::vector<std::wstring> programsFolders;
    std::wstring adminToolsFolder;  // may be empty
    // Folders that hold no installation; each may be unknown (empty).
    std::wstring windowsFolder;
    std::vector<std::wstring> programFilesFolders;
    std::wstring profilesFolder;  // where the users' profiles are
};

// The action's value is a path, which the machine names before it is judged.
bool NamesPath(UninstallActionKind kind);

struct ScopeVerdict {
    // Empty when the action stays within what the site's installation can
    // have recorded; otherwise why it does not, for the line that refuses it.
    std::string refusal;
    // Folders (as named) that must not be links when the action is carried
    // out, outermost first.
    std::vector<std::wstring> mustNotBeLinks;
};

// namedPath is the action's path as the machine names it (for the kinds
// that NamesPath tells; ignored for the others).
ScopeVerdict JudgeAction(const UninstallAction& action, const std::wstring& namedPath,
                         const InstallationScope& scope);
