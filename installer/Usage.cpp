/*
 * Assembles the installer's usage text from the product names and fixed lines. It builds the text
 * once and hands the same string to every caller of UsageText.
 */
#include "installer/Usage.h"

namespace {

std::string BuildUsageText()
{
    std::string text = std::string("This program will install ") + kProductDisplayPrefix + " " + kProductVersion + "\n";
    const char* const lines[] = {
        "on the machine it is being run on.",
        "",
        "Vantrel is an SSH2 server for Windows NT/2000/XP/2003.",
        nullptr,  // the web address line
        "",
        "This program must be run by a user with administrator privileges.",
        "If run without command line options, installation will be",
        "performed in interactive mode. If run with command line options,",
        "installation will be performed in unattended mode.",
        "",
        "Usage (unattended mode only):",
        " VantrelInstaller -installDir=directory OR -site=site-name",
        "                  [-acceptEULA] [-force] [-noRollback]",
        "                  [-settings=settings-file]",
    };
    for (const char* line : lines) {
        // The null entry stands for the web address line, which needs kProductWebAddress joined in
        // and so cannot sit in the array of literals.
        if (line)
            text += line;
        else
            text += std::string("See ") + kProductWebAddress + " for more information.";
        text += "\n";
    }
    return text;
}

// Built at start-up, so that printing it after an allocation failure needs
// no memory.
const std::string& g_usageTextAtStartup = UsageText();

}  // namespace

const std::string& UsageText()
{
    // A function-local static: built on the first call, by g_usageTextAtStartup's initialiser, and
    // shared by every later caller.
    static const std::string text = BuildUsageText();
    return text;
}
