// The uninstaller's actions on the real machine (Windows).
#pragma once

#include "uninstaller/Uninstallation.h"

#include <string>
#include <utility>
#include <vector>

class WindowsUninstallSystem : public UninstallSystem {
public:
    // The file of the uninstaller that started this copy and waits for its
    // result: it cannot go while that process runs, and neither can its
    // directory. Both are removed by FinishDeferred.
    void HoldFile(std::string path) { m_heldFile = std::move(path); }

    // Once the holding process has ended (waited for at most a minute), the
    // held file and the directories that only it kept, in the order they were
    // met; what still cannot go is scheduled for deletion at reboot.
    void FinishDeferred(void* holdingProcess);

    Outcome RemoveFile(const std::string& path) override;
    Outcome RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries) override;
    Outcome DeleteRegistryKey(const std::string& path) override;
    bool ReadDefaultValue(const std::string& path, std::string& value) override;
    bool FileExists(const std::string& path) override;
    Outcome UnregisterService(const std::string& executable) override;
    Outcome UnregisterComServer(const std::string& dll) override;
    std::wstring NamedPath(const std::string& path) override;
    bool IsLink(const std::wstring& namedPath) override;

    // What the site's installation may have touched on this machine: its
    // install folder, the Start-menu and Administrative Tools folders, and
    // the folders that hold no installation, as the machine names them.
    InstallationScope Scope(const std::string& site, const std::string& installDir);

private:
    bool IsDeferred(const std::string& path) const;

    std::string m_heldFile;
    std::vector<std::string> m_deferred;  // the held file, then directories
};
