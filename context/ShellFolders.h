// The special folders in which sites are placed: Program Files, the current
// user's and the common Start-menu Programs folders, and the common
// Administrative Tools folder.
//
// Each is first asked of the shell (SHGetSpecialFolderPathW, which creates a
// missing folder), but only when Internet Explorer 4.71.1712 or later is
// installed: older shells lack the function or answer wrongly. Otherwise, or
// when the shell fails, the registry and fixed fall-backs answer. The
// machine's folders are read in UTF-16 and given in their ANSI form
// (RiRavLib/SystemPath.h); a look-up fails only for a folder that has none,
// with UnspellablePath, which says which folder it is and what to do.
#pragma once

#include "RiRavLib/OsVersion.h"

#include <optional>
#include <string>

struct IeVersion {
    unsigned majorVersion = 0, minorVersion = 0, build = 0;
};
bool operator<(const IeVersion& a, const IeVersion& b);
bool operator==(const IeVersion& a, const IeVersion& b);

// CSIDL values of the folders.
enum SpecialFolderId : int {
    FolderPrograms = 2,
    FolderCommonPrograms = 23,
    FolderProgramFiles = 38,
    FolderCommonAdminTools = 47,
};

// Where the folder look-ups get their answers. The Windows one asks the shell
// and the registry; tests give a fake.
class SpecialFolderSource {
public:
    virtual ~SpecialFolderSource() = default;
    virtual IeVersion InternetExplorerVersion() = 0;
    virtual OsVersionInfo OsVersion() = 0;
    // The shell's path of the folder (created when missing); nothing when the
    // shell library, its function or the call fails. Throws UnspellablePath
    // for a folder without an ANSI form.
    virtual std::optional<std::string> ShellFolder(SpecialFolderId folder) = 0;
    // A string value; nothing when the key or value is missing or unreadable.
    // path is a registry path with its root name ("HKEY_LOCAL_MACHINE\...").
    // Throws UnspellablePath for a folder without an ANSI form.
    virtual std::optional<std::string> RegistryString(const std::string& path, const std::string& valueName) = 0;
};

// The shell is asked only from this version on.
inline constexpr IeVersion MinimumShellFolderIeVersion{4, 71, 1712};

std::string ProgramFilesFolderFrom(SpecialFolderSource& source);
std::string ProgramsFolderFrom(SpecialFolderSource& source);
std::string CommonProgramsFolderFrom(SpecialFolderSource& source);
std::string CommonAdminToolsFolderFrom(SpecialFolderSource& source);

// Internet Explorer's version from the values of its registry key: "Version"
// ("%u.%u.%u") when present, else the old "IVer" codes 101, 102 and 103 (the
// last refined by "Build"); else 0.0.0.
IeVersion IeVersionFromRegistryValues(const std::optional<std::string>& version, const std::optional<std::string>& iver,
                                      const std::optional<std::string>& build);

// The machine itself (Windows): the shell, the registry and the running
// Windows version.
class SystemFolderSource : public SpecialFolderSource {
public:
    IeVersion InternetExplorerVersion() override;
    OsVersionInfo OsVersion() override;
    std::optional<std::string> ShellFolder(SpecialFolderId folder) override;
    std::optional<std::string> RegistryString(const std::string& path, const std::string& valueName) override;
};

// The version as the registry states it now (Windows).
IeVersion ReadInternetExplorerVersion();

// The machine itself (Windows). The Internet Explorer version is read once
// it is known (major version not 0).
std::string GetProgramFilesFolder();
std::string GetProgramsFolder();
std::string GetCommonProgramsFolder();
std::string GetCommonAdminToolsFolder();  // may be empty
IeVersion GetInternetExplorerVersion();
