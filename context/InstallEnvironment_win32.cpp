#include "context/InstallEnvironment.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "context/NamedPath.h"
#include "context/ShellFolders.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace {

// A short (8.3) name typed for a folder that exists stands for its long
// name, which names the site: the uninstaller judges the recorded folder by
// its long name too. Kept as typed when the long name holds characters that
// the ANSI code page lacks.
std::string WithLongNames(const std::string& path)
{
    if (path.find('~') == std::string::npos)
        return path;
    const std::optional<std::string> ansi = ExactAnsiFromWide(NamedPath(path));
    return ansi ? *ansi : path;
}

class SystemInstallEnvironment : public InstallEnvironment {
public:
    std::vector<SiteInfo> ListSites(const std::string& baseName) override { return ::ListSites(baseName); }

    std::string ProgramFilesFolder() override { return GetProgramFilesFolder(); }

    std::string FullPath(const std::string& dir) override
    {
        std::wstring full = WideFullPath(WideFromAnsi(dir));
        // The steps name files in the code page, with at most MAX_PATH
        // characters, so a longer folder is refused here, as the ANSI form of
        // this call refuses it, and not half-way through the installation.
        if (!full.empty() && full.size() >= MAX_PATH) {
            full.clear();
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        if (full.empty())
            throw InstallError("GetFullPathName() failed: " + DescribeWindowsError(GetLastError()));
        // A relative folder takes the current one's name, which the code
        // page may not spell; no short form stands in for a folder the
        // user chose, since its last name is the site's.
        std::optional<std::string> ansi = ExactAnsiFromWide(full);
        if (!ansi)
            throw InstallError(LacksCharactersText(full) + "; give a folder whose name that code page can spell.");
        return WithLongNames(*ansi);
    }
};

}  // namespace

InstallEnvironment& TheInstallEnvironment()
{
    static SystemInstallEnvironment environment;
    return environment;
}
