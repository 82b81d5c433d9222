/*
 * Answers the special-folder look-ups on the machine itself: SystemFolderSource asks the shell and
 * the registry, and each Get function runs the shared fall-back order against it. A shell or
 * registry read that fails or throws becomes an empty optional, so the look-up moves on to its
 * next source. AnsiSystemPath is called outside those try blocks, so what it throws reaches the
 * caller. The kFolders table names each folder in that error.
 */
#include "context/ShellFolders.h"

#include "RiRavLib/Registry.h"
#include "RiRavLib/SystemPath.h"
#include "duriv/DllLoader.h"

#include <windows.h>

#include <exception>

namespace {

const char kInternetExplorerKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer";

// Any std::exception from ReadString means no value, so a missing Version lets the reading fall
// back to IVer.
std::optional<std::string> ReadOptionalString(const std::string& path, const std::string& valueName)
{
    try {
        return ReadString(path, valueName, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What a user can do about a special folder without an ANSI name.
const char kFolderRemedy[] =
    "turn short names on for its drive, or choose a language for non-Unicode programs that can spell it";

// How a line names each folder, whichever source gave it.
const struct {
    SpecialFolderId folder;
    const char* valueName;  // its registry value in the fall-backs
    const char* description;
} kFolders[] = {
    {FolderPrograms, "Programs", "The Start-menu folder"},
    {FolderCommonPrograms, "Common Programs", "The common Start-menu folder"},
    {FolderProgramFiles, "ProgramFilesDir", "The Program Files folder"},
    {FolderCommonAdminTools, "Common Administrative Tools", "The Administrative Tools folder"},
};

// Matched by CSIDL for the shell's answer; an id not in the table gets a generic name.
std::string Description(SpecialFolderId folder)
{
    for (const auto& known : kFolders) {
        if (known.folder == folder)
            return known.description;
    }
    return "The special folder";
}

// Matched by registry value name for the fall-backs; a name not in the table is quoted in the
// text.
std::string Description(const std::string& valueName)
{
    for (const auto& known : kFolders) {
        if (valueName == known.valueName)
            return known.description;
    }
    return "The folder \"" + valueName + "\"";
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
    using GetPathFn = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
    wchar_t path[MAX_PATH + 1] = {};
    try {
        DllLoader shell32;
        // A failed load, or an exception while loading, finding or calling the function, yields
        // nothing, and the registry is asked next.
        if (!shell32.load("shell32.dll", true))
            return std::nullopt;
        auto getPath = reinterpret_cast<GetPathFn>(shell32.getProc("SHGetSpecialFolderPathW"));
        if (!getPath(nullptr, path, folder, TRUE))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Read wide: the user's profile may be named in a script the code page
    // lacks. Without an ANSI form the folder is not missing, so no other
    // source is asked; the caller stops.
    return AnsiSystemPath(path, Description(folder), kFolderRemedy);
}

std::optional<std::string> SystemFolderSource::RegistryString(const std::string& path, const std::string& valueName)
{
    std::wstring folder;
    try {
        // Read wide as well; any exception from the read counts as a missing value.
        folder = ReadWideString(path, valueName, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return AnsiSystemPath(folder, Description(valueName), kFolderRemedy);
}

IeVersion ReadInternetExplorerVersion()
{
    std::optional<std::string> version = ReadOptionalString(kInternetExplorerKey, "Version");
    // A present Version decides alone; IVer and Build are read only without it.
    if (version)
        return IeVersionFromRegistryValues(version, std::nullopt, std::nullopt);
    return IeVersionFromRegistryValues(std::nullopt, ReadOptionalString(kInternetExplorerKey, "IVer"),
                                       ReadOptionalString(kInternetExplorerKey, "Build"));
}

IeVersion GetInternetExplorerVersion()
{
    // Only a version with a major number other than 0 is kept, so a failed read is tried again on
    // the next call.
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
    // A fresh source each time; apart from the cached browser version, every call asks the shell
    // and the registry anew.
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
