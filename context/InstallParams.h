// The installation parameters: the mode and flags read from the command line
// (or the dialog), the install directory, the paths derived from it and the
// site. The main sequence settles them once, before anything is installed,
// and hands them down as a value; nothing changes them afterwards.
#pragma once

#include "context/InstallEnvironment.h"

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
    std::string siteName;         // "Vantrel" or "Vantrel-<suffix>", from installDir
    bool keepLog = false;         // -log=PATH given, in either mode
    std::wstring logFile;         // its PATH, as given
    CmdLine* cmdLine = nullptr;

    // Keeps the command line, reads -log=PATH and decides the mode:
    // interactive exactly when it holds nothing but the program name and,
    // perhaps, the log.
    void attach(CmdLine& cmdLine);

    // Unattended mode: reads the options (help, flags, install directory,
    // site) and settles installDir as an absolute path. Throws SilentExit 200
    // on a help request and CmdLine::Err on errors.
    void parse(const std::string& baseSiteName, InstallEnvironment& environment);
};
