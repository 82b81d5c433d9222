/*
 * Performs the uninstaller's actions on a Windows machine through ANSI Win32 calls and the
 * program's registry helpers, turning errors and exceptions into Outcome values. RemoveFile and
 * RemoveEmptyDirectory share m_deferred: the file of the waiting uninstaller and any directory
 * kept only by deferred entries are recorded there. FinishDeferred removes them in that order once
 * the holding process has ended. Scope gathers the folders an installation may have touched, in
 * their long wide form, from special folders, environment variables and the registry.
 */
#include "uninstaller/WindowsUninstallSystem.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/WinError.h"
#include "context/NamedPath.h"
#include "context/ShellFolders.h"
#include "transaction/ComServerStep.h"
#include "transaction/JournalFile.h"
#include "transaction/RebootDeletion.h"
#include "transaction/ServiceStep.h"

#include <windows.h>

#include <exception>

namespace {

using Outcome = UninstallSystem::Outcome;
using Removal = UninstallSystem::Removal;

Outcome Failed(const std::string& reason)
{
    return {Removal::Failed, reason};
}

bool IsNotFound(DWORD error)
{
    // Both codes count as Missing, so a path whose folder has already gone is not a failure.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Something that could not go now but may at the next start.
Outcome RemoveAtReboot(const std::string& path, DWORD error)
{
    // The description is of the original error, not of the scheduling.
    if (ScheduleDeleteOnReboot(path))
        return {Removal::AtReboot, ""};
    return Failed(DescribeWindowsError(error) + " (scheduling the deletion on reboot failed too)");
}

bool KeyExists(const std::string& path)
{
    // Any exception from opening, not only a missing key, makes the key count as absent.
    try {
        RegistryKey key;
        key.OpenKey(path, KEY_READ);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::wstring EnvironmentFolder(const wchar_t* name)
{
    wchar_t value[MAX_PATH + 1] = {};
    // The function returns 0 when the variable is unset and the needed size (above MAX_PATH) when
    // it does not fit; both give an empty folder.
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? LongPathName(value) : std::wstring();
}

std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    // Same bounds as EnvironmentFolder: a result that does not fit gives an empty folder.
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? LongPathName(folder) : std::wstring();
}

std::wstring ProfilesFolder()
{
    try {
        return LongPathName(ReadWideString(
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", "ProfilesDirectory",
            true));
    } catch (const std::exception&) {
        return std::wstring();  // no profiles folder of its own (Windows NT 4.0 keeps them in the Windows folder)
    }
}

// A special folder of the scope; empty (it widens nothing) when it has no
// ANSI form: then no installation can have recorded anything inside it.
std::wstring ScopeFolder(std::string (*lookup)())
{
    try {
        const std::string folder = lookup();
        return folder.empty() ? std::wstring() : ::NamedPath(folder);
    } catch (const UnspellablePath&) {
        return std::wstring();
    }
}

}  // namespace

InstallationScope WindowsUninstallSystem::Scope(const std::string& site, const std::string& installDir,
                                                const std::string& runsProgramsFolder)
{
    InstallationScope scope;
    scope.site = site;
    // Resolved through NamedPath so it compares with the named paths that Run judges.
    scope.installDir = NamedPath(installDir);
    // The current account's and the all-users Programs folders.
    scope.programsFolders = {ScopeFolder(&GetProgramsFolder), ScopeFolder(&GetCommonProgramsFolder)};
    // The journal that names it only administrators can write.
    if (!runsProgramsFolder.empty())
        scope.programsFolders.push_back(NamedPath(runsProgramsFolder));
    scope.adminToolsFolder = ScopeFolder(&GetCommonAdminToolsFolder);
    scope.windowsFolder = WindowsFolder();
    // A 32-bit program on 64-bit Windows is shown "Program Files (x86)";
    // the system's own folder is named apart.
    scope.programFilesFolders = {ScopeFolder(&GetProgramFilesFolder), EnvironmentFolder(L"ProgramFiles"),
                                 EnvironmentFolder(L"ProgramFiles(x86)"), EnvironmentFolder(L"ProgramW6432")};
    scope.profilesFolder = ProfilesFolder();
    return scope;
}

std::wstring WindowsUninstallSystem::NamedPath(const std::string& path)
{
    return ::NamedPath(path);
}

bool WindowsUninstallSystem::IsLink(const std::wstring& namedPath)
{
    const DWORD attributes = GetFileAttributesW(namedPath.c_str());
    // A path that cannot be read counts as no link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

Outcome WindowsUninstallSystem::RemoveFile(const std::string& path)
{
    // The held file is matched ignoring case.
    if (!m_heldFile.empty() && EqualsIgnoreCase(path, m_heldFile)) {
        // A running program's file can be renamed, though not deleted.
        const std::string moved = JoinPath(m_aside, LastPathComponent(path));
        // With flags 0 the move neither replaces an existing file nor copies across volumes, so an
        // aside on another volume fails here and the file falls back to Deferred.
        if (!m_aside.empty() && MoveFileExA(path.c_str(), moved.c_str(), 0)) {
            // The moved copy is also scheduled for reboot deletion, and it is tracked so that
            // FinishDeferred deletes it. Removed is returned because the site folder no longer
            // holds it.
            ScheduleDeleteOnReboot(moved);
            m_deferred.push_back(moved);
            return {};
        }
        // Left in place: RemoveEmptyDirectory finds it in m_deferred and defers its directory as
        // well.
        m_deferred.push_back(path);
        return {Removal::Deferred, ""};
    }
    if (DeleteFileA(path.c_str()))
        return {};
    DWORD error = GetLastError();
    if (IsNotFound(error))
        return {Removal::Missing, ""};
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A file of the installation that has become read-only (as copying and
    // backup tools leave files) goes all the same.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        // Retried once with the read-only bit cleared. The new error and the cleared attributes
        // feed the in-use test below.
        if (DeleteFileA(path.c_str()))
            return {};
        error = GetLastError();
        attributes &= ~FILE_ATTRIBUTE_READONLY;
    }
    // A file that a program holds open (or runs from) goes at the next start;
    // a directory in its place is no file in use.
    const bool inUse = (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
                       attributes != INVALID_FILE_ATTRIBUTES &&
                       !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    if (inUse)
        return RemoveAtReboot(path, error);
    return Failed(DescribeWindowsError(error));
}

Outcome WindowsUninstallSystem::RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries)
{
    entries.clear();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {Removal::Missing, ""};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failed("not a directory");
    bool holdsDeferred = false;
    WIN32_FIND_DATAA data;
    // A listing that cannot start counts as empty.
    HANDLE find = FindFirstFileA(JoinPath(path, "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            // A deferred child is no foreign entry, but it keeps the directory until
            // FinishDeferred.
            if (IsDeferred(JoinPath(path, name)))
                holdsDeferred = true;
            else
                entries.push_back(name);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // A non-empty directory returns Removed with entries filled; the caller checks entries first.
    if (!entries.empty())
        return {};
    if (holdsDeferred) {
        // Recorded after its deferred children, so FinishDeferred removes the children first.
        m_deferred.push_back(path);
        return {Removal::Deferred, ""};
    }
    if (RemoveDirectoryA(path.c_str()))
        return {};
    const DWORD error = GetLastError();
    if (IsNotFound(error))
        return {Removal::Missing, ""};
    // Any other failure to remove an empty directory goes to reboot deletion.
    return RemoveAtReboot(path, error);
}

Outcome WindowsUninstallSystem::DeleteRegistryKey(const std::string& path)
{
    if (!KeyExists(path))
        return {Removal::Missing, ""};
    try {
        DeleteKey(path, true);
        return {};
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

bool WindowsUninstallSystem::ReadDefaultValue(const std::string& path, std::string& value)
{
    try {
        // The empty name is the key's default value; any exception counts as no value.
        value = ReadString(path, "", false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool WindowsUninstallSystem::FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A directory at the path counts as no file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Outcome WindowsUninstallSystem::UnregisterService(const std::string& executable)
{
    // An empty reason is success.
    const std::string reason = ::UnregisterService(executable);
    return reason.empty() ? Outcome{} : Failed(reason);
}

Outcome WindowsUninstallSystem::UnregisterComServer(const std::string& dll)
{
    try {
        ::UnregisterComServer(dll);
        return {};
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

Outcome WindowsUninstallSystem::PutBackDefaultValue(const std::string& path, const std::string& previous)
{
    try {
        // A non-empty previous becomes the default value again, and the key stays.
        if (!previous.empty()) {
            WriteString(path, "", previous, false);
            return {};
        }
        {
            RegistryKey key;
            key.OpenKey(path, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS);
            key.DeleteValue("");
            // The key stays when other values or subkeys are left after the default value is gone.
            if (!key.EnumValues().empty() || !key.EnumSubKeys().empty())
                return {};
        }
        // Runs after the block, once key's lifetime has ended.
        DeleteKey(path, false);
        return {};
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

Outcome WindowsUninstallSystem::WriteJournal(const std::string& site, const std::string& installDir,
                                             const std::vector<UninstallAction>& left)
{
    try {
        // Opened to continue, so the actions are added after what the journal already holds.
        JournalFile journal(site, installDir, JournalFile::Opening::Continue);
        for (const UninstallAction& action : left)
            journal.Write(action);
        return {};
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

bool WindowsUninstallSystem::IsDeferred(const std::string& path) const
{
    for (const std::string& deferred : m_deferred) {
        if (EqualsIgnoreCase(deferred, path))
            return true;
    }
    return false;
}

void WindowsUninstallSystem::FinishDeferred(void* holdingProcess)
{
    // Nothing deferred: no wait at all.
    if (m_deferred.empty())
        return;
    if (holdingProcess)
        WaitForSingleObject(static_cast<HANDLE>(holdingProcess), 60000);
    for (const std::string& path : m_deferred) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // Already gone.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!directory && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        // The holder has just ended; the system may need a moment to let go.
        bool removed = false;
        // Up to 20 tries, 100 ms apart, about two seconds in all, before falling back to reboot
        // deletion.
        for (int attempt = 0; attempt < 20 && !removed; ++attempt) {
            removed = directory ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
            if (!removed)
                Sleep(100);
        }
        if (!removed)
            ScheduleDeleteOnReboot(path);
    }
    // Cleared, so a second call does nothing.
    m_deferred.clear();
}
