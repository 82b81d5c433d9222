#include "context/InstallParams.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "context/CmdLine.h"
#include "context/ExitCodes.h"
#include "context/InstallEnvironment.h"
#include "context/Sites.h"

#include <exception>

void InstallParams::attach(CmdLine& line)
{
    cmdLine = &line;
    // A log leaves the mode as it is: administrators add it to the command
    // lines they have, the dialog's (the program's name alone) among them.
    keepLog = line.getWideValue("log", logFile, true);
    interactive = line.positionalCount() <= 1 && line.optionCount() == (keepLog ? 1u : 0u);
}

void InstallParams::parse(const std::string& baseSiteName, InstallEnvironment& environment)
{
    CmdLine& line = *cmdLine;
    if (line.hasFlag("?", false) || line.hasFlag("h", false) || line.hasFlag("help", false))
        throw SilentExit{ExitHelp};

    force = line.hasFlag("force", true);
    noRollback = line.hasFlag("noRollback", true);
    acceptEULA = line.hasFlag("acceptEULA", true);

    // A folder or site the code page cannot spell would reach the system as
    // '?'s: refused here, before anything changes, not found out half-way.
    std::string dir;
    if (line.getExactValue("installDir", dir, true, "give a folder whose name that code page can spell") &&
        !dir.empty()) {
        // Settled before anything is derived from it: the site name comes
        // from its last component, and every later step records it.
        try {
            dir = environment.FullPath(dir);
        } catch (const std::exception& e) {
            throw CmdLine::Err("Invalid '-installDir' parameter: " + std::string(e.what()));
        }
    }
    installDir = dir;

    std::string site;
    if (!baseSiteName.empty())
        line.getExactValue("site", site, true, "give a site name that code page can spell");

    if (!site.empty()) {
        // A site value names one folder: with a separator of either kind it
        // would climb out of Program Files, or into a folder of another site.
        if (HasPathSeparator(site))
            throw CmdLine::Err("Invalid '-site' parameter: " + site + ".");
        if (!installDir.empty()) {
            if (!EqualsIgnoreCase(SiteNameForDirectory(baseSiteName, installDir), site))
                throw CmdLine::Err("Mismatching '-installDir' and '-site' parameters.");
        } else {
            bool found = false;
            for (const SiteInfo& existing : environment.ListSites(baseSiteName)) {
                if (EqualsIgnoreCase(existing.name, site)) {
                    installDir = existing.installDir;
                    found = true;
                    break;
                }
            }
            if (!found) {
                // The site name is read back from the directory later, so a
                // value that does not name itself a site (or that climbs out
                // of Program Files) would install some other site, or the
                // default one, somewhere unexpected.
                // The folder is the one the system makes of the name: trailing
                // dots and blanks, for one, are dropped, and then it would be
                // another site's.
                const std::string programFiles = environment.ProgramFilesFolder();
                std::string candidate;
                try {
                    candidate = environment.FullPath(JoinPath(programFiles, site));
                } catch (const std::exception&) {
                    throw CmdLine::Err("Invalid '-site' parameter: " + site + ".");
                }
                if (!EqualsIgnoreCase(SiteNameForDirectory(baseSiteName, candidate), site))
                    throw CmdLine::Err("Invalid '-site' parameter: " + site + ".");
                installDir = candidate;
            }
        }
    }

    if (site.empty() && installDir.empty()) {
        std::string message = "Missing '-installDir'";
        if (!baseSiteName.empty())
            message += " or '-site'";
        message += " parameter.";
        throw CmdLine::Err(message);
    }
}
