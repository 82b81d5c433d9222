// The uninstall-parameter string: tokens that the installed uninstaller
// replays. The string of a run is held by its Transaction.
#pragma once

#include <string>

// " \"-" + name + "=" + value + "\"", the value exactly as given.
std::string UninstallToken(const std::string& name, const std::string& value);
