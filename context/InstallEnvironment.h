// What reading the installation parameters needs to know about the machine:
// the installed sites, the Program Files folder, and the absolute form of a
// directory the user typed. The real one asks Windows; tests give a fake.
#pragma once

#include "context/Sites.h"

#include <string>
#include <vector>

class InstallEnvironment {
public:
    virtual ~InstallEnvironment() = default;
    virtual std::vector<SiteInfo> ListSites(const std::string& baseName) = 0;
    virtual std::string ProgramFilesFolder() = 0;
    // The absolute path of dir, resolved against the current directory (and
    // drive), short names of existing folders expanded. Throws InstallError
    // when the system cannot form one.
    virtual std::string FullPath(const std::string& dir) = 0;
};

// The machine itself (Windows). Its FullPath also settles the directory the
// installer dialog returns.
InstallEnvironment& TheInstallEnvironment();
