// The part of the install folder's takeover that needs no file system: which
// files the installation did not write.
#include "transaction/InstallFolderAccess.h"

#include "RiRavLib/Path.h"
#include "context/UninstallRecord.h"

std::vector<std::string> FilesNotInstalled(const std::vector<std::string>& present, const std::string& uninstallParam)
{
    std::vector<std::string> written;
    for (const UninstallAction& action : ReadUninstallParam(uninstallParam).actions) {
        if (action.kind == UninstallActionKind::File || action.kind == UninstallActionKind::MainFile)
            written.push_back(action.value);
    }
    std::vector<std::string> foreign;
    for (const std::string& path : present) {
        bool installed = false;
        for (const std::string& file : written)
            installed = installed || EqualsIgnoreCase(path, file);
        if (!installed)
            foreign.push_back(path);
    }
    return foreign;
}
