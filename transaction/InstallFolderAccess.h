// The install folder belongs to administrators (context/FolderAccess.h).
// The service runs as the system account from it, and the next upgrade runs
// the uninstaller from it as an administrator: whoever could write there
// could have a program or DLL of theirs run with the highest rights.
//
// A new install folder is made with the administrators' access list
// (CreateDirectoryStep). An existing one (an upgrade's, one kept by an
// earlier removal, one made in advance by anybody) is brought to that list,
// itself and everything in it, with Administrators as owner, before its
// uninstaller runs and before anything is written into it; a line says so
// when its list let others write or someone else owned it. Links inside are
// not followed and not changed, nor is a file that has a second name
// elsewhere (a hard link), whose list is that other place's.
//
// The install folder must not itself be a link to another place (a
// junction or symbolic link: a reparse point): such a folder is refused
// before anything changes, with the directory step's exit code. Links
// further up (a volume mounted on a folder) are the administrator's choice.
//
// Whoever could write in the folder before it was taken over may have put
// files there that the programs would load or run. Those that the package
// does not install are named in "Warning: " lines once the package is
// written; they stay, since they may be the administrator's own.
#pragma once

#include <string>
#include <vector>

class Transaction;
struct InstallParams;

// Refuses a link (SilentExit: 101 unattended, 103 interactive, after the
// line or box); brings an existing folder to the administrators' list.
// Returns whether someone other than an administrator could have written in
// it. A folder that is not there is left to the directory step. When the
// list cannot be set, the step's failure policy decides (exit code 101).
bool SecureInstallFolder(const InstallParams& params, const std::string& path);

// The files (full paths) among present that the uninstall-parameter string
// does not record as written by the installation, in their order.
std::vector<std::string> FilesNotInstalled(const std::vector<std::string>& present, const std::string& uninstallParam);

// A "Warning: " line for each file in the install folder, and in the
// folders inside it, that the transaction did not write.
void WarnOfFilesNotInstalled(const Transaction& transaction);
