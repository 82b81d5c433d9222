// The command line that runs the installed server with "-install".
#pragma once

#include <string>

// Puts a backslash before every double quote, and encloses the text in double
// quotes when it holds a blank or a double quote. Trailing backslashes are
// left as they are.
std::string QuoteArgument(const std::string& text);

// mainExePath (not quoted) + " -install", then " -force", " -interactive" and
// " -settingsFile=" + the quoted settings path, each only when it applies.
std::string ServerInstallCommand(const std::string& mainExePath, bool force, bool interactive,
                                 const std::string& settingsFile);
