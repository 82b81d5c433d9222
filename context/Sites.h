// Sites: independent installations of the product on one machine. The
// default site is named exactly as the base name ("Vantrel"); a named site is
// the base name, a dash and a suffix, and follows from the last component of
// its install directory. Each installed site has its own key, named as the
// site, under the Windows Uninstall key.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SiteInfo {
    std::string name;  // the key name as the registry lists it
    std::string installDir;
    std::string version;
};

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" under HKEY_LOCAL_MACHINE.
extern const char* const UninstallKeyPath;

// The site that installDir belongs to: baseName + "-" + suffix when the last
// component of installDir is "<base>-<suffix>" (any case; the suffix as
// typed), else baseName.
std::string SiteNameForDirectory(const std::string& baseName, const std::string& installDir);

// True for the name of a site's key: baseName itself, or a name whose first
// 8 characters are baseName + "-" (any case).
bool IsSiteKeyName(const std::string& baseName, const std::string& keyName);

// The sites among the given key names, in their order. readValue(key,
// value) gives a string value of a key under the Uninstall key, or nothing
// when it cannot be read; a site missing "InstallDir" or "Version" is left out.
std::vector<SiteInfo> CollectSites(
    const std::string& baseName, const std::vector<std::string>& keyNames,
    const std::function<std::optional<std::string>(const std::string& keyName, const std::string& valueName)>& readValue);

// The installed sites of the machine (Windows). Never fails: registry trouble
// leaves a site out or ends the list early.
std::vector<SiteInfo> ListSites(const std::string& baseName);
