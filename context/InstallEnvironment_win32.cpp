#include "context/InstallEnvironment.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "context/NamedPath.h"
#include "context/ShellFolders.h"

#include <windows.h>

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
    const std::wstring named = NamedPath(path);
    const std::string ansi = AnsiFromWide(named);
    return WideFromAnsi(ansi) == named ? ansi : path;
}

class SystemInstallEnvironment : public InstallEnvironment {
public:
    std::vector<SiteInfo> ListSites(const std::string& baseName) override { return ::ListSites(baseName); }

    std::string ProgramFilesFolder() override { return GetProgramFilesFolder(); }

    std::string FullPath(const std::string& dir) override
    {
        // A first buffer of MAX_PATH; a longer result tells its size.
        std::vector<char> buffer(MAX_PATH);
        for (int attempt = 0; attempt < 2; ++attempt) {
            char* filePart = nullptr;
            DWORD n = GetFullPathNameA(dir.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), &filePart);
            if (n == 0)
                throw InstallError("GetFullPathName() failed: " + DescribeWindowsError(GetLastError()));
            if (n < buffer.size())
                return WithLongNames(std::string(buffer.data(), n));
            buffer.assign(n + 1, '\0');
        }
        throw InstallError("GetFullPathName() failed: " + DescribeWindowsError(ERROR_INSUFFICIENT_BUFFER));
    }
};

}  // namespace

InstallEnvironment& TheInstallEnvironment()
{
    static SystemInstallEnvironment environment;
    return environment;
}
