// The uninstall-parameter string: tokens that the installed uninstaller replays.
#pragma once

#include <string>

// Appends " \"-" + name + "=" + value + "\"" to the string of the run, the
// value exactly as given.
void AppendUninstallParam(const std::string& name, const std::string& value);

// The token text alone, for tests and for the main sequence.
std::string UninstallToken(const std::string& name, const std::string& value);
