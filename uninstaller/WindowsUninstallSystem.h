// The uninstaller's actions on the real machine (Windows).
#pragma once

#include "uninstaller/Uninstallation.h"

class WindowsUninstallSystem : public UninstallSystem {
public:
    Outcome RemoveFile(const std::string& path) override;
    Outcome RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries) override;
    Outcome DeleteRegistryKey(const std::string& path) override;
    bool ReadDefaultValue(const std::string& path, std::string& value) override;
    bool FileExists(const std::string& path) override;
    Outcome UnregisterService(const std::string& executable) override;
    Outcome UnregisterComServer(const std::string& dll) override;
    bool KeyExists(const std::string& path) override;
    bool KeyIsEmpty(const std::string& path) override;
    std::vector<std::string> InstalledSites() override;
};
