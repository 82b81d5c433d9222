/*
 * Refuses the run before any change when the user is not an administrator, or when Windows is
 * older than NT 4.0 and that was not accepted. Each refusal prints its line and ends with
 * SilentExit carrying its own exit code. The two-argument checks take the token and the version
 * from the caller, so they make no system queries of their own.
 */
#include "installer/StartupChecks.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

void CheckAdministrator(const InstallParams& params, TokenGroupSource& token)
{
    if (IsTokenMemberOfGroup(token, TokenGroup::Administrators, true))
        return;
    ConsoleLine("This program must be run by a user with administrator privileges, aborting.");
    if (params.interactive)
        ShowMessageBox("This program must be run by a user with administrator privileges.", "Installation Aborted",
                       MessageBoxStyle::IconError | MessageBoxStyle::Ok);
    // Thrown after the message, so main() only takes over ExitNotAdministrator as the exit code
    // and reports nothing more.
    throw SilentExit{ExitNotAdministrator};
}

bool MeetsMinimumOsVersion(const OsVersionInfo& version)
{
    OsVersionInfo minimum;
    minimum.platformId = kOsPlatformWin32NT;
    minimum.majorVersion = 4;
    minimum.minorVersion = 0;
    return version >= minimum;
}

void CheckOsVersion(const InstallParams& params, const OsVersionInfo& version)
{
    if (MeetsMinimumOsVersion(version))
        return;
    // Interactive runs ask and ignore -force; No is the default button, so pressing Enter aborts.
    if (params.interactive) {
        int answer = ShowMessageBox("The minimum requirement for installing Vantrel is Windows NT 4.0.\n"
                                    "Does your system meet Vantrel minimum requirements?",
                                    "Unsupported OS Version Detected",
                                    MessageBoxStyle::YesNo | MessageBoxStyle::DefaultButton2 |
                                        MessageBoxStyle::IconWarning);
        if (answer == MessageBoxAnswerYes)
            return;
        throw SilentExit{ExitUnsupportedWindows};
    }
    // Unattended, -force turns the refusal into a warning and the run goes on.
    if (params.force) {
        ConsoleLine("Warning: Vantrel requires Windows NT 4.0, or higher");
        return;
    }
    ConsoleLine("Vantrel requires Windows NT 4.0, or higher (use /Force flag to override version checking), aborting");
    throw SilentExit{ExitUnsupportedWindows};
}
