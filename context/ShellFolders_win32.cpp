#include "context/ShellFolders.h"

#include "RiRavLib/Registry.h"
#include "duriv/DllLoader.h"

#include <windows.h>

#include <exception>

namespace {

const char kInternetExplorerKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer";

std::optional<std::string> ReadOptionalString(const std::string& path, const std::string& valueName)
{
    try {
        return ReadString(path, valueName, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

IeVersion SystemFolderSource::InternetExplorerVersion()
{
    return GetInternetExplorerVersion();
}

OsVersionInfo SystemFolderSource::OsVersion()
{
    return CurrentOsVersion();
}

std::optional<std::string> SystemFolderSource::ShellFolder(SpecialFolderId folder)
{
    // Looked up by name: shell32 of the oldest supported systems lacks it.
    using GetPathFn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
    try {
        DllLoader shell32;
        if (!shell32.load("shell32.dll", true))
            return std::nullopt;
        auto getPath = reinterpret_cast<GetPathFn>(shell32.getProc("SHGetSpecialFolderPathA"));
        char path[MAX_PATH + 1] = {};
        if (!getPath(nullptr, path, folder, TRUE))
            return std::nullopt;
        return std::string(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> SystemFolderSource::RegistryString(const std::string& path, const std::string& valueName)
{
    return ReadOptionalString(path, valueName);
}

IeVersion ReadInternetExplorerVersion()
{
    std::optional<std::string> version = ReadOptionalString(kInternetExplorerKey, "Version");
    if (version)
        return IeVersionFromRegistryValues(version, std::nullopt, std::nullopt);
    return IeVersionFromRegistryValues(std::nullopt, ReadOptionalString(kInternetExplorerKey, "IVer"),
                                       ReadOptionalString(kInternetExplorerKey, "Build"));
}

IeVersion GetInternetExplorerVersion()
{
    static IeVersion known;
    if (known.majorVersion != 0)
        return known;
    IeVersion version = ReadInternetExplorerVersion();
    if (version.majorVersion != 0)
        known = version;
    return version;
}

std::string GetProgramFilesFolder()
{
    SystemFolderSource source;
    return ProgramFilesFolderFrom(source);
}

std::string GetProgramsFolder()
{
    SystemFolderSource source;
    return ProgramsFolderFrom(source);
}

std::string GetCommonProgramsFolder()
{
    SystemFolderSource source;
    return CommonProgramsFolderFrom(source);
}

std::string GetCommonAdminToolsFolder()
{
    SystemFolderSource source;
    return CommonAdminToolsFolderFrom(source);
}
