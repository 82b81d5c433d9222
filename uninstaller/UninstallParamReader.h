// Reading the uninstall-parameter string that an installation stored as the
// "UninstallParam" value of its Uninstall entry: the list of what it did, one
// quoted token per action, in the order the installation did it.
//
// Values are stored exactly as the installer held them, never escaped, so a
// directory value may end in a backslash right before its closing quote: the
// string is split without backslash escapes.
#pragma once

#include <string>
#include <vector>

enum class UninstallActionKind {
    ShareResources,   // -shareResWith=<companion product>
    Directory,        // -delDir=<directory>
    File,             // -delFile=<file>
    MainFile,         // -delMainFile=<the server executable>
    RegistryKey,      // -delRegKey=<HKEY_...\key>
    FileAssociation,  // -rstFileAssoc=<.ext>:<ProgID>
    Service,          // -unregSvc=<executable>
    ComServer,        // -unregSvr=<DLL>
};

struct UninstallAction {
    UninstallActionKind kind;
    std::string value;
    bool operator==(const UninstallAction& other) const { return kind == other.kind && value == other.value; }
};

struct UninstallParamReading {
    std::vector<UninstallAction> actions;  // in the order of the string
    std::vector<std::string> unknown;      // tokens that name no action, as written
};

// Never fails: a token that is not understood is listed in unknown (the rest
// of the string is still read), so that an entry written by a later version
// still removes what this version knows of.
UninstallParamReading ReadUninstallParam(const std::string& param);

// The name of the token of an action kind, as the installer writes it.
const char* UninstallTokenName(UninstallActionKind kind);
