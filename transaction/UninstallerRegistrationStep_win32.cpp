/*
 * Registers the site's uninstall entry under HKEY_LOCAL_MACHINE through a replaceable string
 * writer. The constructor first announces the key to the transaction, then deletes any stale
 * entry, then writes the values in order. It appends its own removal token before storing the
 * transaction's string, so the stored string also removes this entry. A write failure goes to the
 * failure policy: the installation either continues without a complete entry or stops, and the
 * partial key is deleted when it stops. The destructor deletes the key through RollBack only once
 * every value was written.
 */
#include "transaction/UninstallerRegistrationStep.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

#include <windows.h>

#include <exception>

// Each call writes one value; a failure reaches the constructor as an exception from WriteString
// and is handled by its catch.
RegistryStringWriter MachineRegistryStringWriter()
{
    return [](const std::string& subkey, const std::string& valueName, const std::string& text) {
        WriteString(HKEY_LOCAL_MACHINE, subkey, valueName, text, false);
    };
}

UninstallerRegistrationStep::UninstallerRegistrationStep(Transaction& transaction, const std::string& keyName,
                                                         const std::string& displayName,
                                                         const std::string& version)
    : UninstallerRegistrationStep(transaction, keyName, displayName, version, MachineRegistryStringWriter())
{
}

UninstallerRegistrationStep::UninstallerRegistrationStep(Transaction& transaction, const std::string& keyName,
                                                         const std::string& displayName,
                                                         const std::string& version,
                                                         const RegistryStringWriter& write)
    : TransactionStep(transaction),
      m_keyPath(JoinPath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", keyName))
{
    const InstallParams& params = transaction.Params();
    // Announced before the stale key is deleted and before any value is written, so the journal
    // already holds the key's removal if the run is cut off mid-entry.
    transaction.WillChange(UninstallActionKind::RegistryKey, "HKEY_LOCAL_MACHINE\\" + m_keyPath);

    // An entry left by an earlier installation of the site goes first, so
    // that none of its values outlives it. It has no subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_keyPath.c_str());

    ConsoleLine("Registering uninstaller");
    try {
        write(m_keyPath, "DisplayName", displayName);
        write(m_keyPath, "DisplayIcon", params.uninstallerPath);
        const std::string uninstallString = "\"" + params.uninstallerPath + "\" " + keyName + " ";
        // The stored string must remove this very entry.
        transaction.AppendUninstallParam(UninstallActionKind::RegistryKey, "HKEY_LOCAL_MACHINE\\" + m_keyPath);
        write(m_keyPath, "UninstallString", uninstallString);
        // Must follow AppendUninstallParam so that the stored string ends with this key's own
        // token.
        write(m_keyPath, "UninstallParam", transaction.UninstallParam());
        write(m_keyPath, "InstallDir", params.installDir);
        write(m_keyPath, "Version", version);
        // Set only after the last write, so for an entry that failed midway the destructor deletes
        // nothing; the SilentExit handler below covers that case.
        m_done = true;
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        FailureMessages messages;
        messages.question = "Warning: uninstaller registration failed.\nReason: " + reason +
                            "\nDo you want to continue with the installation anyway?";
        messages.caption = "Uninstaller Registration Failed";
        messages.cancelReason = "uninstaller registration failed";
        messages.warningLine = "Warning: uninstaller registration failed: " + reason;
        messages.abortLine = "Uninstaller registration failed: " + reason + ", aborting";
        try {
            // If this returns, the constructor ends with m_done false and the partial entry stays
            // in place.
            FailurePolicy(params, messages, ExitUninstallerRegistrationFailed);
        } catch (const SilentExit&) {
            // The installation ends here and every older step rolls back; a
            // half-written entry would list a product that is not installed.
            if (transaction.RollsBack())
                RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_keyPath.c_str());
            // Rethrown unchanged so that the main sequence unwinds and the older steps roll back.
            throw;
        }
    }
}

UninstallerRegistrationStep::~UninstallerRegistrationStep()
{
    RollBack([this] {
        ConsoleLine("Rollback: unregistering uninstaller");
        // A failure here is only reported, never thrown, because it runs during rollback; the
        // error box appears only for an interactive run.
        LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_keyPath.c_str());
        if (result == ERROR_SUCCESS)
            return;
        const std::string reason = WinErrorMessage(static_cast<unsigned long>(result));
        ConsoleLine("Uninstaller unregistration failed: " + reason);
        ShowErrorBoxIfInteractive(m_transaction.Params(),
                                  "Unable to unregister previously registered uninstaller.\nReason: " + reason,
                                  "Uninstaller Unregistration Failed");
    });
}
