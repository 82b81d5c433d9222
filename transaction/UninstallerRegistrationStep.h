// Installation step: the site's entry under the Windows Uninstall key, which
// lists the product among the installed programs and stores the
// uninstall-parameter string ("UninstallParam") that the uninstaller replays.
// The destructor deletes the entry unless the step was kept, -noRollback was
// given, or the entry was never completely written.
#pragma once

#include <functional>
#include <string>

// Writes one REG_SZ value under HKEY_LOCAL_MACHINE\subkey, creating the key
// when needed; throws on failure.
using RegistryStringWriter =
    std::function<void(const std::string& subkey, const std::string& valueName, const std::string& text)>;

// The writer of the installer: RiRavLib's WriteString.
RegistryStringWriter MachineRegistryStringWriter();

class UninstallerRegistrationStep {
public:
    // keyName is the site name. A registry failure goes through the failure
    // policy (exit 113 when the installation stops).
    UninstallerRegistrationStep(const std::string& keyName, const std::string& displayName,
                                const std::string& version);
    // With another writer, so that a failure in the middle of the entry can
    // be brought about.
    UninstallerRegistrationStep(const std::string& keyName, const std::string& displayName,
                                const std::string& version, const RegistryStringWriter& writer);
    ~UninstallerRegistrationStep();

    UninstallerRegistrationStep(const UninstallerRegistrationStep&) = delete;
    UninstallerRegistrationStep& operator=(const UninstallerRegistrationStep&) = delete;

    void Keep() { keep = true; }
    // Relative to HKEY_LOCAL_MACHINE.
    const std::string& KeyPath() const { return m_keyPath; }

    bool keep = false;
    bool done = false;  // every value written

private:
    std::string m_keyPath;
};
