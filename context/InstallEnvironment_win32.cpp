#include "context/InstallEnvironment.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/ShellFolders.h"

#include <windows.h>

#include <vector>

namespace {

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
                return std::string(buffer.data(), n);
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
