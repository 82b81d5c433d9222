#include "context/Sites.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"

const char* const UninstallKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

// The last component with any number of trailing backslashes ignored. The
// trail byte of a double-byte character may be 0x5C and is no separator.
std::string LastComponentOf(const std::string& path)
{
    std::vector<size_t> slashes;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsAnsiLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\')
            slashes.push_back(i);
    }
    size_t end = path.size();
    while (!slashes.empty() && slashes.back() + 1 == end) {
        end = slashes.back();
        slashes.pop_back();
    }
    size_t start = slashes.empty() ? 0 : slashes.back() + 1;
    return path.substr(start, end - start);
}

// The first `length` bytes of text equal prefix, ASCII letters in any case.
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix, size_t length)
{
    return prefix.size() == length && text.size() >= length && EqualsIgnoreCase(text.substr(0, length), prefix);
}

}  // namespace

std::string SiteNameForDirectory(const std::string& baseName, const std::string& installDir)
{
    const std::string prefix = baseName + "-";
    std::string component = LastComponentOf(installDir);
    if (StartsWithIgnoreCase(component, prefix, prefix.size()))
        return baseName + component.substr(baseName.size());
    return baseName;
}

bool IsSiteKeyName(const std::string& baseName, const std::string& keyName)
{
    // The named-site test looks at exactly eight characters, the length of
    // "Vantrel-", whatever the base name.
    return EqualsIgnoreCase(keyName, baseName) || StartsWithIgnoreCase(keyName, baseName + "-", 8);
}

std::vector<SiteInfo> CollectSites(
    const std::string& baseName, const std::vector<std::string>& keyNames,
    const std::function<std::optional<std::string>(const std::string& keyName, const std::string& valueName)>& readValue)
{
    std::vector<SiteInfo> sites;
    for (const std::string& name : keyNames) {
        if (!IsSiteKeyName(baseName, name))
            continue;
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
