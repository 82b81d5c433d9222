// Removing an existing installation of the site about to be installed, by
// running that installation's uninstaller before anything of the new one is
// written.
//
// Installations from version "4.07" on are removed by the uninstaller their
// Uninstall entry names. Older uninstallers cannot be driven unattended: a
// fresh copy of this installer's own uninstaller is written to the temporary
// directory and run for the site instead. A failed removal is reported; the
// user may go on (interactive: the question; unattended: -force), otherwise
// the run ends with exit code 107.
//
// An installation of the site that was cut off part-way is rolled back first,
// from the journal it left (transaction/Journal.h), by the same uninstaller:
// a fresh copy of the carried one, which undoes what the journal names
// within the uninstaller's rules of what an installation can have made.
#pragma once

#include <string>

struct InstallParams;

// The installed version's uninstaller is the one to run: version not less
// than "4.07", compared byte by byte as plain texts (so "10.0" is older).
bool UsesRegisteredUninstaller(const std::string& installedVersion);

// The failure text of a removal: errorText when the run itself failed, else
// the one of a non-zero result; empty for success. One trailing "." is
// dropped, since the text is continued on the same line or in a question.
std::string UninstallFailureText(const std::string& errorText, unsigned long result);

// The name of the temporary copy after a failed write: "uninst" + the number
// below 9999 that randomValue gives, at least four digits, + ".exe".
std::string TemporaryUninstallerName(unsigned long randomValue);

// How the temporary copy is started for a site: both quoted.
std::string TemporaryUninstallerCommandLine(const std::string& uninstallerPath, const std::string& siteName);

// How the temporary copy is started to roll back the site's interrupted
// installation.
std::string InterruptedRollbackCommandLine(const std::string& uninstallerPath, const std::string& siteName);

// When a run of the site was cut off (its journal is there), rolls it back
// before anything else changes: "Rolling back the interrupted installation of
// <site>", then the uninstaller's lines. When that fails, or the journal
// cannot be read, the run ends with 107 and a line saying so, with nothing
// changed by it. Must be called while holding the change lock, so that the
// journal's run is known to have ended.
void RollBackInterruptedInstallation(const InstallParams& params);

// Removes the installation of the run's site, if its Uninstall entry names
// both a "Version" and an "UninstallString". Returns when there was none, when
// it is gone, or when the user or -force goes on without it; otherwise throws
// SilentExit{107}. Site, mode and -force come from params.
// registeredUninstallerTrusted is false when others than administrators
// could write the install folder: what stands there as the uninstaller may
// be anyone's, so the fresh copy of this installer's own removes the site
// instead, whatever the installed version.
void UninstallExistingSite(const InstallParams& params, bool registeredUninstallerTrusted = true);
