#include "transaction/UninstallParam.h"

// The uninstaller splits the string at the double quotes, so the value goes in
// untouched: escaping anything would change the paths it replays.
std::string UninstallToken(const std::string& name, const std::string& value)
{
    std::string token;
    token.reserve(name.size() + value.size() + 5);
    token += " \"-";
    token += name;
    token += '=';
    token += value;
    token += '"';
    return token;
}
