// The uninstaller's actions on the real machine (Windows).
#pragma once

#include "uninstaller/Uninstallation.h"

#include <string>
#include <utility>
#include <vector>

class WindowsUninstallSystem : public UninstallSystem {
public:
    // The file of the uninstaller that started this copy and waits for its
    // result: it cannot be deleted while that process runs. Its removal moves
    // it out of the site into aside (this copy's own folder), so that its
    // directory can go at once; where that cannot be (another volume), it
    // and its directory are left to FinishDeferred.
    void HoldFile(std::string path, std::string aside)
    {
        m_heldFile = std::move(path);
        m_aside = std::move(aside);
    }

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
    Outcome PutBackDefaultValue(const std::string& path, const std::string& previous) override;
    Outcome WriteJournal(const std::string& site, const std::string& installDir,
                         const std::vector<UninstallAction>& left) override;

    // What the site's installation may have touched on this machine: its
    // install folder, the Start-menu and Administrative Tools folders (and
    // the Programs folder of the account that ran an interrupted
    // installation, which its journal names), and the folders that hold no
    // installation, as the machine names them.
    InstallationScope Scope(const std::string& site, const std::string& installDir,
                            const std::string& runsProgramsFolder = std::string());

private:
    bool IsDeferred(const std::string& path) const;

    std::string m_heldFile;
    std::string m_aside;
    std::vector<std::string> m_deferred;  // the held file, then directories
};
