#include "installer/UninstallExistingSite.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/HeldTemporaryCopy.h"
#include "context/InstallParams.h"
#include "context/Process.h"
#include "context/ProductNames.h"
#include "context/ResourceIds.h"
#include "context/Sites.h"
#include "package/Resources.h"
#include "transaction/FailurePolicy.h"
#include "transaction/JournalFile.h"
#include "transaction/RebootDeletion.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/osrng.h>

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace {

const int kTemporaryCopyRetries = 10;

// A value of the site's Uninstall entry; empty when it cannot be read.
std::string ReadSiteValue(const std::string& site, const char* valueName)
{
    try {
        return ReadString(HKEY_LOCAL_MACHINE, JoinPath(UninstallKeyPath, site), valueName, true);
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string TemporaryDirectory()
{
    std::optional<std::string> directory = TemporaryFolderPath();
    if (!directory)
        throw AException("Getting temporary path failed: GetTemporaryPath() failed: " +
                         DescribeWindowsError(GetLastError()));
    return *directory;
}

// The carried uninstaller, inflated. A damaged resource fails as a copy
// that cannot be written does, at once: no other name would mend it.
std::string CarriedUninstaller()
{
    try {
        return InflateZlibResource(IDR_UNINSTALLER);
    } catch (const CryptoPP::Exception& e) {
        throw AException("Copying uninstaller to temporary path failed: " + std::string(e.what()));
    }
}

// A fresh copy of this installer's uninstaller, under "uninst.exe" or, when
// that cannot be written, under random names, each time in a new folder of
// its own in the temporary directory; it is held until the caller lets go.
// The copy and its folder are left to the next reboot.
std::unique_ptr<HeldTemporaryCopy> WriteTemporaryUninstaller()
{
    const std::string directory = TemporaryDirectory();
    const std::string content = CarriedUninstaller();
    std::string name = kUninstallerName;
    std::unique_ptr<CryptoPP::AutoSeededRandomPool> random;
    for (int retry = 0;; ++retry) {
        try {
            auto copy = std::make_unique<HeldTemporaryCopy>(directory, name, content);
            ScheduleDeleteOnReboot(copy->path());
            ScheduleDeleteOnReboot(copy->folder());
            return copy;
        } catch (const InstallError& e) {
            if (retry == kTemporaryCopyRetries)
                throw AException("Copying uninstaller to temporary path failed: " + std::string(e.what()));
        }
        if (!random)
            random = std::make_unique<CryptoPP::AutoSeededRandomPool>();
        name = TemporaryUninstallerName(random->GenerateWord32());
    }
}

// Runs an uninstaller; the failure text of its run, or nothing when it
// ended with 0.
std::string RemovalFailure(const std::function<unsigned long()>& run)
{
    std::string error;
    unsigned long result = static_cast<unsigned long>(-1);
    try {
        result = run();
    } catch (const InstallError& e) {
        error = "Launching uninstaller failed: " + std::string(e.what());
    } catch (const std::exception& e) {
        error = e.what();
    }
    return UninstallFailureText(error, result);
}

// Steps 6 to 9 of a failed removal: the question, -force, or exit 107.
void HandleUninstallFailure(const InstallParams& params, const std::string& failure)
{
    switch (DecideOnFailure(params.interactive, params.force)) {
    case FailureDecision::AskUser:
        ConsoleLine("Warning: " + failure);
        if (ShowMessageBox(failure + ".\nDo you want to continue with the installation anyway?",
                           "Uninstallation failure",
                           MessageBoxStyle::IconWarning | MessageBoxStyle::YesNo | MessageBoxStyle::DefaultButton2) ==
            MessageBoxAnswerYes)
            return;
        ConsoleLine("Installation canceled by user (uninstallation failure)");
        throw SilentExit{ExitExistingSiteNotRemoved};
    case FailureDecision::WarnAndGoOn:
        ConsoleLine("Warning: " + failure);
        return;
    case FailureDecision::Abort:
        break;
    }
    ConsoleLine(failure + " (use /Force flag to override uninstallation failure); aborting");
    throw SilentExit{ExitExistingSiteNotRemoved};
}

}  // namespace

void UninstallExistingSite(const InstallParams& params, bool registeredUninstallerTrusted)
{
    const std::string& site = params.siteName;
    const std::string version = ReadSiteValue(site, "Version");
    const std::string uninstallString = ReadSiteValue(site, "UninstallString");
    if (version.empty() || uninstallString.empty())
        return;

    ConsoleLine("Uninstalling the existing " + site + " " + version + " installation");

    if (!registeredUninstallerTrusted)
        ConsoleLine("Not running the registered uninstaller: others could write its folder");
    const std::string failure = RemovalFailure([&] {
        unsigned long result;
        if (registeredUninstallerTrusted && UsesRegisteredUninstaller(version)) {
            ConsoleLine("");
            result = RunUninstallerAndWait(uninstallString);
            ConsoleLine("");
        } else {
            // Held while it runs: nobody swaps it between its writing and
            // its start.
            const std::unique_ptr<HeldTemporaryCopy> copy = WriteTemporaryUninstaller();
            ConsoleLine("");
            result = RunUninstallerAndWait(TemporaryUninstallerCommandLine(copy->path(), site));
            ConsoleLine("");
        }
        return result;
    });
    if (!failure.empty())
        HandleUninstallFailure(params, failure);
}

void RollBackInterruptedInstallation(const InstallParams& params)
{
    const std::string& site = params.siteName;
    if (!JournalExists(site))
        return;
    ConsoleLine("Rolling back the interrupted installation of " + site);

    const std::string reason = RemovalFailure([&] {
        // The site's own uninstaller may be half written or gone: the
        // carried one does it.
        const std::unique_ptr<HeldTemporaryCopy> copy = WriteTemporaryUninstaller();
        return RunUninstallerAndWait(InterruptedRollbackCommandLine(copy->path(), site));
    });
    if (reason.empty())
        return;
    // Nothing can be installed over it: a journal left in place is rolled
    // back by the next run, once the cause is gone.
    const std::string failure = "Rolling back the interrupted installation of " + site + " failed: " + reason;
    if (params.interactive)
        ShowMessageBox(failure + ".", "Rollback Failed", MessageBoxStyle::IconError);
    ConsoleLine(failure + ", aborting");
    throw SilentExit{ExitExistingSiteNotRemoved};
}
