#include "RiRavLib/RegistryPath.h"

#include "RiRavLib/Path.h"

unsigned long PredefinedKeyValue(const std::string& rootName)
{
    static const char* const names[] = {
        "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
    };
    // The names are plain ASCII, so a multi-byte character can never match one
    // and an ASCII case fold is as exact as a multi-byte-aware comparison.
    for (unsigned long i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        if (EqualsIgnoreCase(rootName, names[i]))
            return 0x80000000ul + i;
    }
    return 0;
}

RegistryPath SplitRegistryPath(const std::string& path)
{
    RegistryPath result;
    const std::string::size_type cut = path.find('\\');
    if (cut == std::string::npos) {
        result.rootName = path;
    } else {
        result.rootName = path.substr(0, cut);
        result.subkey = path.substr(cut + 1);
    }
    result.rootKey = PredefinedKeyValue(result.rootName);
    return result;
}
