// Installation step: the site's entry under the Windows Uninstall key, which
// lists the product among the installed programs and stores the
// uninstall-parameter string ("UninstallParam") that the uninstaller replays.
// The destructor deletes the entry while the transaction rolls back, unless
// the entry was never completely written.
#pragma once

#include "transaction/Transaction.h"

#include <functional>
#include <string>

// Writes one REG_SZ value under HKEY_LOCAL_MACHINE\subkey, creating the key
// when needed; throws on failure.
using RegistryStringWriter =
    std::function<void(const std::string& subkey, const std::string& valueName, const std::string& text)>;

// The writer of the installer: RiRavLib's WriteString.
RegistryStringWriter MachineRegistryStringWriter();

class UninstallerRegistrationStep : public TransactionStep {
public:
    // keyName is the site name; the uninstaller path and the install
    // directory are the run's, and "UninstallParam" is the transaction's
    // string once this step's own token is in it. A registry failure goes
    // through the failure policy (exit 113 when the installation stops).
    // Done() once every value is written.
    UninstallerRegistrationStep(Transaction& transaction, const std::string& keyName, const std::string& displayName,
                                const std::string& version);
    // With another writer, so that a failure in the middle of the entry can
    // be brought about.
    UninstallerRegistrationStep(Transaction& transaction, const std::string& keyName, const std::string& displayName,
                                const std::string& version, const RegistryStringWriter& writer);
    ~UninstallerRegistrationStep();

    // Relative to HKEY_LOCAL_MACHINE.
    const std::string& KeyPath() const { return m_keyPath; }

private:
    std::string m_keyPath;
};
