/*
 * Picks out the Uninstall subkey names that belong to the product's sites and gathers each one's
 * install directory and version through a reader the caller supplies, so the filtering itself
 * needs no registry. It also derives a site name from the last component of an install directory.
 */
#include "context/Sites.h"

#include "RiRavLib/Path.h"

const char* const UninstallKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

// The first `length` bytes of text equal prefix, ASCII letters in any case.
bool HasFixedPrefix(const std::string& text, const std::string& prefix, size_t length)
{
    return prefix.size() == length && StartsWithIgnoreCase(text, prefix);
}

}  // namespace

std::string SiteNameForDirectory(const std::string& baseName, const std::string& installDir)
{
    const std::string prefix = baseName + "-";
    std::string component = SplitAtLastComponent(installDir).last;
    if (StartsWithIgnoreCase(component, prefix))
        return baseName + component.substr(baseName.size());
    return baseName;
}

bool IsSiteKeyName(const std::string& baseName, const std::string& keyName)
{
    // The named-site test looks at exactly eight characters, the length of
    // "Vantrel-", whatever the base name.
    return EqualsIgnoreCase(keyName, baseName) || HasFixedPrefix(keyName, baseName + "-", 8);
}

std::vector<SiteInfo> CollectSites(
    const std::string& baseName, const std::vector<std::string>& keyNames,
    const std::function<std::optional<std::string>(const std::string& keyName, const std::string& valueName)>& readValue)
{
    std::vector<SiteInfo> sites;
    for (const std::string& name : keyNames) {
        if (!IsSiteKeyName(baseName, name))
            continue;
        // InstallDir is read before Version, so Version is never asked for on a key without
        // InstallDir. The order of keyNames is kept, and repeated names are not merged.
        std::optional<std::string> installDir = readValue(name, "InstallDir");
        if (!installDir)
            continue;
        std::optional<std::string> version = readValue(name, "Version");
        if (!version)
            continue;
        sites.push_back(SiteInfo{name, *installDir, *version});
    }
    return sites;
}
