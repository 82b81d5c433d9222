/*
 * Checks the installer's own executable against the digest stored in it; on failure it writes the
 * notice to the console, also shows it in a message box when interactive, then ends the run with
 * the integrity exit code.
 */
#include "package/IntegrityCheck.h"

#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "package/ModuleConsistency.h"
#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/MessageBox.h"

void CheckInstallerIntegrity(const InstallParams& params)
{
    // A null module selects the program's own executable, so the file being run is the one hashed.
    if (VerifyModuleFileConsistency(nullptr))
        return;

    ConsoleLine("Installer integrity check failed: this distributable appears to have been");
    ConsoleLine("damaged during transmission or in the process of being stored to your hard");
    ConsoleLine("drive. Please try again with a freshly downloaded copy.");
    if (params.interactive) {
        ShowMessageBox("This distributable appears to have been damaged during\n"
                       "transmission or in the process of being stored to your hard drive.\n"
                       "Please try again with a freshly downloaded copy.",
                       "Installer integrity check failed", MessageBoxStyle::IconError);
    }
    throw SilentExit{ExitIntegrityCheckFailed};
}
