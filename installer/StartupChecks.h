// The checks that guard the installation before anything on the machine is
// changed: administrator rights and the Windows version. (The integrity of
// the installer file is checked before them, see package/IntegrityCheck.h.)
// A failing check prints its text, shows a box in interactive mode and ends
// the run with SilentExit: 131 without administrator rights, 130 on a
// Windows older than NT 4.0 that neither the user nor -force accepted.
#pragma once

#include "RiRavLib/OsVersion.h"
#include "context/TokenGroups.h"

struct InstallParams;

// A token that cannot be examined counts as an administrator's: the
// installation's own steps will fail soon enough without the rights.
void CheckAdministrator(const InstallParams& params);
void CheckAdministrator(const InstallParams& params, TokenGroupSource& token);

// The minimum is Windows NT 4.0: platform 2, version 4.0.
bool MeetsMinimumOsVersion(const OsVersionInfo& version);
void CheckOsVersion(const InstallParams& params);
void CheckOsVersion(const InstallParams& params, const OsVersionInfo& version);
