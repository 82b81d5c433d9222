// The uninstall record: the string an installation stores as the
// "UninstallParam" value of its Uninstall entry, and that the installed
// uninstaller reads to undo it. One quoted token per action, in the order the
// installation did it:
//
//   "-shareResWith=Lanterrow" "-delDir=C:\V" "-delFile=C:\V\uninst.exe" ...
//
// Every token but a default site's leading share token starts with a blank.
// Installations in the field hold such strings, so the format is written and
// read here only, by both programs.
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
    // Never in the record: the journal's undo of an association that the
    // run is about to write, which puts back what the extension named before
    // (transaction/Journal.h).
    PreviousFileAssociation,  // putBackFileAssoc=<.ext>:<ProgID>:<what .ext named before, or nothing>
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

// The token of one action: a blank, a double quote, "-", the kind's name, "=",
// the value as it is, a double quote.
std::string UninstallToken(UninstallActionKind kind, const std::string& value);

// The token a default site's record starts with: the resources it shares with
// the companion product. It alone has no blank in front.
std::string UninstallShareToken();

// Never fails: a token that is not understood is listed in unknown (the rest
// of the string is still read), so that an entry written by a later version
// still removes what this version knows of.
UninstallParamReading ReadUninstallParam(const std::string& param);

// The name of the token of an action kind ("delFile").
const char* UninstallTokenName(UninstallActionKind kind);
