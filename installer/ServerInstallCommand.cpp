/*
 * Builds the command line that starts the installed server with -install. QuoteArgument escapes
 * one argument and, where needed, encloses it in quotes. ServerInstallCommand joins the fixed
 * options with the quoted settings path. CheckSettingsPath throws for a settings path holding a
 * double quote, before such a path reaches that line.
 */
#include "installer/ServerInstallCommand.h"

#include "context/CmdLine.h"

std::string QuoteArgument(const std::string& text)
{
    std::string quoted;
    bool needsQuotes = false;
    for (char c : text) {
        if (c == '"') {
            quoted.push_back('\\');
            needsQuotes = true;
        } else if (c == ' ') {
            needsQuotes = true;
        }
        quoted.push_back(c);
    }
    // Example: my "a" b gives "my \"a\" b", while plain stays plain; an empty text stays empty,
    // unquoted.
    return needsQuotes ? "\"" + quoted + "\"" : quoted;
}

std::string ServerInstallCommand(const std::string& mainExePath, bool force, bool interactive,
                                 const std::string& settingsFile)
{
    // Quoted: unquoted, "C:\Program Files\..." would start C:\Program.exe
    // if anyone had put one there. A path never holds a quote itself.
    std::string command = "\"" + mainExePath + "\" -install";
    if (force)
        command += " -force";
    if (interactive)
        command += " -interactive";
    if (!settingsFile.empty())
        command += " -settingsFile=" + QuoteArgument(settingsFile);
    return command;
}

void CheckSettingsPath(const std::string& settingsFile)
{
    if (settingsFile.find('"') != std::string::npos)
        throw CmdLine::Err("Invalid settings file path '" + settingsFile +
                           "': a file path cannot hold a double quote.");
}
