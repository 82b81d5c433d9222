// The process-wide installation parameters: the mode and flags read from the
// command line, the install directory and the paths derived from it, and the
// uninstall-parameter string that the installation steps append to.
#pragma once

#include <string>

class CmdLine;

struct InstallParams {
    bool interactive = false;
    bool force = false;
    bool noRollback = false;
    bool acceptEULA = false;
    std::string installDir;
    std::string mainExePath;      // installDir joined with "Vantrel.exe"
    std::string uninstallerPath;  // installDir joined with "uninst.exe"
    std::string uninstallParam;   // the tokens the uninstaller replays
    CmdLine* cmdLine = nullptr;
};

// The one object of the run.
InstallParams& TheInstallParams();

// The current site name ("Vantrel" or "Vantrel-<suffix>"), set once by the
// main sequence.
std::string& CurrentSiteName();
