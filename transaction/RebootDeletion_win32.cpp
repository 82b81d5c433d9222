#include "transaction/RebootDeletion.h"

#include <windows.h>

#include <vector>

#include "RiRavLib/OsVersion.h"
#include "RiRavLib/Registry.h"
#include "transaction/RebootDeletionLists.h"

namespace {

const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingValue[] = "PendingFileRenameOperations";
const char kWininit[] = "WININIT.INI";
const char kRenameSection[] = "Rename";

const DWORD kShortPathCapacity = 261;

bool GetShortPath(const std::string& path, std::string& shortPath)
{
    char buffer[kShortPathCapacity] = {};
    const DWORD n = GetShortPathNameA(path.c_str(), buffer, kShortPathCapacity);
    // A result as large as the buffer is the size it would need: the buffer
    // holds no usable text then.
    if (n == 0 || n >= kShortPathCapacity)
        return false;
    shortPath.assign(buffer, n);
    return true;
}

bool IsNtFamily()
{
    return CurrentOsVersion().platformId == kOsPlatformWin32NT;
}

// The "Rename" section as read, with the count the read returned.
struct RenameSection {
    std::vector<std::string> entries;
    std::size_t used = 0;
};

RenameSection ReadRenameSection()
{
    std::vector<char> buffer(kRenameSectionBufferSize, '\0');
    RenameSection section;
    section.used = GetPrivateProfileSectionA(kRenameSection, buffer.data(), static_cast<DWORD>(buffer.size()), kWininit);
    section.entries = ParseProfileSection(buffer.data(), section.used);
    return section;
}

bool RewriteRenameSection(const std::vector<std::string>& entries)
{
    if (!WritePrivateProfileStringA(kRenameSection, nullptr, nullptr, kWininit))
        return false;
    const std::string data = ProfileSectionData(entries);
    return WritePrivateProfileSectionA(kRenameSection, data.c_str(), kWininit) != FALSE;
}

using MoveFileExFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);

bool ScheduleWithMoveFileEx(const std::string& path)
{
    // Resolved at run time: the installer also starts on systems whose
    // kernel32 lacks the function.
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    if (!kernel)
        return false;
    bool scheduled = false;
    const auto moveFileEx = reinterpret_cast<MoveFileExFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "MoveFileExA")));
    if (moveFileEx)
        scheduled = moveFileEx(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    const DWORD error = GetLastError();
    FreeLibrary(kernel);
    SetLastError(error);
    return scheduled;
}

bool ScheduleInWininit(const std::string& path)
{
    std::string shortPath;
    if (!GetShortPath(path, shortPath))
        return false;
    const std::string entry = WininitDeletionEntry(shortPath);
    RenameSection section = ReadRenameSection();
    switch (AppendSectionEntry(section.entries, section.used, entry)) {
    case SectionAppend::AlreadyPresent:
        return true;
    case SectionAppend::Overflow:
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return false;
    case SectionAppend::Appended:
        break;
    }
    return RewriteRenameSection(section.entries);
}

bool CancelInPendingRenames(const std::string& path)
{
    try {
        std::vector<std::string> list = ReadMultiString(HKEY_LOCAL_MACHINE, kSessionManagerKey, kPendingValue);
        std::string target;
        if (!GetShortPath(path, target))
            return false;
        if (RemovePendingDeletions(list, target, GetShortPath) == 0)
            return false;
        if (list.empty()) {
            // An empty list would be stored as two zero bytes, and the system
            // appends later pairs after the first of them, so that every pair
            // starts one string late: no value at all is the empty list.
            RegistryKey key;
            key.OpenKey(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_SET_VALUE);
            key.DeleteValue(kPendingValue);
        } else {
            WriteMultiString(HKEY_LOCAL_MACHINE, kSessionManagerKey, kPendingValue, list);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CancelInWininit(const std::string& path)
{
    RenameSection section = ReadRenameSection();
    std::string shortPath;
    if (!GetShortPath(path, shortPath))
        return false;
    if (RemoveSectionEntries(section.entries, WininitDeletionEntry(shortPath)) == 0)
        return false;
    // Entries beyond the buffer would be lost by the rewrite; other programs'
    // pending deletions matter more than cancelling ours.
    if (ProfileSectionMayBeTruncated(section.used)) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return false;
    }
    return RewriteRenameSection(section.entries);
}

} // namespace

bool ScheduleDeleteOnReboot(const std::string& path)
{
    try {
        return IsNtFamily() ? ScheduleWithMoveFileEx(path) : ScheduleInWininit(path);
    } catch (...) {
        return false;
    }
}

bool CancelDeleteOnReboot(const std::string& path)
{
    try {
        return IsNtFamily() ? CancelInPendingRenames(path) : CancelInWininit(path);
    } catch (...) {
        return false;
    }
}
