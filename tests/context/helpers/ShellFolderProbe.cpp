// ShellFolderProbe: prints what the installer's special-folder look-ups give
// on the running system, one "name=value" line each, so that a test can run
// them in a fresh process (nothing cached) under a Windows version of its
// choosing.
#include "RiRavLib/OsVersion.h"
#include "context/ShellFolders.h"

#include <cstdio>

int main()
{
    const OsVersionInfo os = CurrentOsVersion();
    const IeVersion ie = GetInternetExplorerVersion();
    std::printf("Windows=%lu.%lu.%lu\n", static_cast<unsigned long>(os.platformId),
                static_cast<unsigned long>(os.majorVersion), static_cast<unsigned long>(os.minorVersion));
    std::printf("InternetExplorer=%u.%u.%u\n", ie.majorVersion, ie.minorVersion, ie.build);
    std::printf("ProgramFiles=%s\n", GetProgramFilesFolder().c_str());
    std::printf("Programs=%s\n", GetProgramsFolder().c_str());
    std::printf("CommonPrograms=%s\n", GetCommonProgramsFolder().c_str());
    std::printf("CommonAdminTools=%s\n", GetCommonAdminToolsFolder().c_str());
    return 0;
}
