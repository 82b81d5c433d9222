#include "context/Sites.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"

#include <windows.h>

#include <exception>

std::vector<SiteInfo> ListSites(const std::string& baseName)
{
    // The names are enumerated by index here rather than with EnumSubKeys,
    // so that an enumeration failing half-way still yields the sites read
    // before the failure.
    std::vector<std::string> names;
    try {
        RegistryKey key;
        key.OpenKey(HKEY_LOCAL_MACHINE, UninstallKeyPath, KEY_ENUMERATE_SUB_KEYS);
        for (DWORD index = 0;; ++index) {
            char name[262] = {};
            DWORD length = 261;
            if (RegEnumKeyExA(key.Handle(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
    } catch (const std::exception&) {
        // No Uninstall key: no sites.
    }

    auto read = [](const std::string& keyName, const std::string& valueName) -> std::optional<std::string> {
        try {
            return ReadString(HKEY_LOCAL_MACHINE, JoinPath(UninstallKeyPath, keyName), valueName, true);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    try {
        return CollectSites(baseName, names, read);
    } catch (const std::exception&) {
        return std::vector<SiteInfo>();  // out of memory: the list is never an error
    }
}
