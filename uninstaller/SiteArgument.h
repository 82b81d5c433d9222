// Where the uninstaller's command line names the site to remove.
//
// The registered "UninstallString" is the quoted uninstaller path, a blank,
// the site name and a blank, and the Start-menu shortcut passes the site name
// alone as its arguments: unquoted both, and installations in the field hold
// such strings. A site name may hold blanks, several in a row, so the name is
// the whole text between the program and the options, never its first word.
// The options come only at the end (the installer appends " -unat -result=
// -done=" to the registered string), so they are taken off the end: a token
// is an option when it names one the uninstaller knows. Of the names that
// taking off none, one, two... such tokens leaves, the longest that names an
// installed site is the site (a site may be named "Vantrel-x -unat"); when
// none does, the shortest, for the error message. A quoted first argument,
// as the uninstaller's own relaunch and the installer's temporary copy
// write it, is the name as it stands.
//
// Blanks and quotes are never the second byte of a double-byte character, so
// the text is searched byte by byte.
#pragma once

#include <functional>
#include <string>

struct UninstallerArguments {
    std::string site;     // empty when the command line names none
    std::string options;  // the text of the options after it, for the option parser
};

UninstallerArguments SplitUninstallerArguments(const std::string& commandLine,
                                               const std::function<bool(const std::string& site)>& siteExists);

// The options of the uninstaller, without their "-" or "/" (any case).
bool IsUninstallerOptionName(const std::string& name);
