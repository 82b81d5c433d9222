// The command line that runs the installed server with "-install".
#pragma once

#include <string>

// Puts a backslash before every double quote, and encloses the text in double
// quotes when it holds a blank or a double quote. Trailing backslashes are
// left as they are.
std::string QuoteArgument(const std::string& text);

// mainExePath in double quotes + " -install", then " -force", " -interactive"
// and " -settingsFile=" + the quoted settings path, each only when it
// applies. The path is always quoted, blanks or not: the server's options
// stay as they were, and no program planted at a blank of the path can be
// started in the server's place.
std::string ServerInstallCommand(const std::string& mainExePath, bool force, bool interactive,
                                 const std::string& settingsFile);

// Throws CmdLine::Err for a settings path holding a double quote: no file
// name can hold one, and a quote after a backslash would end the quoted
// value early in the server's command line and hand the rest to the server
// as options of its own.
void CheckSettingsPath(const std::string& settingsFile);
