/*
 * Takes an existing install folder over for administrators, and lists what in it the installation
 * did not write. SecureInstallFolder checks the folder's own attributes first. It then enables the
 * restore and take-ownership privileges for the whole of a Takeover, which walks the tree depth
 * first. For each object the Takeover reads the owner and access list, records whether others
 * could write or owned it, and then writes the administrators' list with Administrators as owner.
 * A failure in the walk is an InstallError handed to the failure policy. WarnOfFilesNotInstalled
 * lists every file under the install directory and compares the list with the uninstall record.
 */
#include "transaction/InstallFolderAccess.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/FileHandle.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/FolderAccess.h"
#include "context/InstallParams.h"
#include "transaction/CreateDirectoryStep.h"
#include "transaction/FailurePolicy.h"
#include "transaction/Transaction.h"

#include <windows.h>

namespace {

// Turns a failed call and its error code into the InstallError that SecureInstallFolder hands to
// the failure policy.
[[noreturn]] void Fail(const char* call, DWORD error)
{
    throw InstallError(std::string(call) + " failed: " + DescribeWindowsError(error));
}

// The rights that let an administrator take over what others own and lock
// out: set any owner, and open whatever the list says. Enabled while the
// folder is taken over, then as they were.
class TakeoverPrivileges {
public:
    TakeoverPrivileges()
    {
        // When the token cannot be opened, nothing is enabled and the destructor has nothing to
        // put back.
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &m_token))
            return;
        // A TOKEN_PRIVILEGES with room for two entries. Its count grows only for each privilege
        // whose identifier is found, so a name that cannot be looked up is left out rather than
        // sent empty.
        struct {
            DWORD count;
            LUID_AND_ATTRIBUTES privileges[2];
        } wanted = {};
        const char* const names[] = {SE_RESTORE_NAME, SE_TAKE_OWNERSHIP_NAME};
        for (const char* name : names) {
            if (LookupPrivilegeValueA(nullptr, name, &wanted.privileges[wanted.count].Luid))
                wanted.privileges[wanted.count++].Attributes = SE_PRIVILEGE_ENABLED;
        }
        DWORD size = 0;
        // AdjustTokenPrivileges fills m_previous with the earlier state of what it changed; that
        // state is what the destructor restores.
        m_adjusted = wanted.count > 0 &&
                     AdjustTokenPrivileges(m_token, FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&wanted),
                                           sizeof m_previous, reinterpret_cast<TOKEN_PRIVILEGES*>(&m_previous),
                                           &size);
    }
    ~TakeoverPrivileges()
    {
        // Only a successful adjustment is undone; the token handle is closed either way.
        if (m_adjusted)
            AdjustTokenPrivileges(m_token, FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(&m_previous), 0, nullptr,
                                  nullptr);
        if (m_token)
            CloseHandle(m_token);
    }
    // Not copyable: a copy would restore the same state and close the same token twice.
    TakeoverPrivileges(const TakeoverPrivileges&) = delete;
    TakeoverPrivileges& operator=(const TakeoverPrivileges&) = delete;

private:
    HANDLE m_token = nullptr;
    bool m_adjusted = false;
    struct {
        DWORD count;
        LUID_AND_ATTRIBUTES privileges[2];
    } m_previous = {};
};

// Brings a folder and what it holds to an access list, and tells whether
// anyone else could have changed any of it.
class Takeover {
public:
    // Set by Take once any object visited lets others write, or has a non-administrator owner.
    // They are never reset, so they sum up the whole tree.
    bool othersCouldWrite = false;
    bool foreignOwner = false;

    void Run(const std::wstring& folder)
    {
        // Fetched once, and passed to each check in Take.
        m_user = RunningUserSid();
        Folder(folder, AdministratorsFolderAccess());
    }

private:
    // The folder itself is taken first, then each entry in it. Subfolders recurse with the list as
    // a folder inherits it, and files get it as a file inherits it. A folder that cannot be opened
    // throws.
    void Folder(const std::wstring& path, const AccessList& list)
    {
        // The object itself, never what a link leads to; with backup
        // semantics, which a folder needs and which the restore right uses.
        FileHandle handle(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (handle.Get() == INVALID_HANDLE_VALUE)
            Fail("CreateFile()", GetLastError());
        Take(handle.Get(), list);

        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
        // When the folder cannot be listed, the folder itself is already taken and its contents
        // are left as they are.
        if (find == INVALID_HANDLE_VALUE)
            return;
        try {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring child = path + L"\\" + name;
                // A link inside is left as it is: neither it nor what it leads
                // to is the installation's.
                const DWORD attributes = GetFileAttributesW(child.c_str());
                if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    continue;
                if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                    Folder(child, InheritedAccess(list, true));
                else
                    File(child, InheritedAccess(list, false));
            } while (FindNextFileW(find, &entry));
        } catch (...) {
            // An error from deeper in the tree passes up with this level's search handle closed.
            FindClose(find);
            throw;
        }
        FindClose(find);
    }

    void File(const std::wstring& path, const AccessList& list)
    {
        // Unlike a folder's, a file's handle also asks for FILE_READ_ATTRIBUTES, which the link
        // count and read-only check below need.
        FileHandle handle(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (handle.Get() == INVALID_HANDLE_VALUE)
            Fail("CreateFile()", GetLastError());
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!GetFileInformationByHandle(handle.Get(), &info))
            Fail("GetFileInformationByHandle()", GetLastError());
        // A second name of a file elsewhere: its list is that place's.
        if (info.nNumberOfLinks > 1)
            return;
        Take(handle.Get(), list);
        // Where a file system keeps the read-only attribute in the same bits
        // as the list (Unix modes), a new list would clear it: the file keeps
        // its own attributes.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            // The attributes are read again after the new list, and the read-only bit is set only
            // when writing the list cleared it.
            const DWORD now = GetFileAttributesW(path.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && !(now & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesW(path.c_str(), now | FILE_ATTRIBUTE_READONLY);
        }
    }

    // The security is read before it is overwritten, so the flags describe what was found, not
    // what is written.
    void Take(HANDLE handle, const AccessList& list)
    {
        const ObjectSecurity found = ReadSecurity(handle);
        othersCouldWrite = othersCouldWrite || LetsOthersWrite(found.list, m_user);
        foreignOwner = foreignOwner || !IsTrustedOwner(found.owner, m_user);
        WriteSecurity(handle, list, kAdministratorsSid);
    }

    std::string m_user;
};

// Empty when neither flag is set; both phrases joined by " and " when both are. For example, only
// a foreign owner gives "its owner was not an administrator".
std::string Reason(const Takeover& takeover)
{
    std::string reason;
    if (takeover.othersCouldWrite)
        reason = "its access list let others write in it";
    if (takeover.foreignOwner)
        reason += std::string(reason.empty() ? "" : " and ") + "its owner was not an administrator";
    return reason;
}

// The reason here is an InstallError's text, such as "CreateFile() failed: " and the system's
// description. The policy either throws or returns and lets the run go on.
void FailTakeover(const InstallParams& params, const std::string& path, const std::string& reason)
{
    FailureMessages messages;
    messages.question = "Unable to restrict target directory '" + path + "' to administrators: " + reason +
                        "\nContinuing installation is not recommended. Do you want to continue anyway?";
    messages.caption = "Directory Access Failed";
    messages.cancelReason = "directory access not restricted";
    messages.warningLine = "Warning: unable to restrict target directory '" + path +
                           "' to administrators: " + reason;
    messages.abortLine = "Unable to restrict target directory '" + path +
                         "' to administrators: " + reason + ", aborting";
    FailurePolicy(params, messages, ExitDirectoryUnusable);
}

// Collects the full path of each entry that is not a folder to descend into. A folder that is a
// reparse point is not entered but is listed itself, so it is warned about unless the record holds
// it.
void ListFiles(const std::wstring& folder, std::vector<std::string>& files)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring child = folder + L"\\" + name;
        const bool descend = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (descend)
            ListFiles(child, files);
        else
            files.push_back(AnsiFromWide(child));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

}  // namespace

bool SecureInstallFolder(const InstallParams& params, const std::string& path)
{
    const std::wstring folder = WideFromAnsi(path);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // A folder that is not there is left to the directory step and reports false: nobody else can
    // have written in it.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // Checked before anything is changed or taken over.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        RefuseTargetDirectory(params, path, "The specified target path is a link to another location");
    // A file at the path, or a file system without access lists, is not taken over and reports
    // false.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || !AccessListsSupported())
        return false;

    // Declared before the takeover in the same scope, so the privileges stay enabled through the
    // whole walk and are restored when the function returns or throws.
    TakeoverPrivileges privileges;
    Takeover takeover;
    try {
        // Only InstallError is caught. When the policy lets the run continue, the flags gathered
        // before the failure still give the line and the result.
        takeover.Run(folder);
    } catch (const InstallError& e) {
        FailTakeover(params, path, e.what());
    }
    const std::string reason = Reason(takeover);
    if (!reason.empty())
        ConsoleLine("Restricting target directory '" + path + "' to administrators: " + reason);
    return !reason.empty();
}

void WarnOfFilesNotInstalled(const Transaction& transaction)
{
    std::vector<std::string> present;
    // The paths are converted from wide to ANSI; FilesNotInstalled compares them with the recorded
    // files, ignoring case.
    ListFiles(WideFromAnsi(transaction.Params().installDir), present);
    for (const std::string& file : FilesNotInstalled(present, transaction.UninstallParam()))
        ConsoleLine("Warning: '" + file +
                    "' is not a file of this package and stays; someone other than an administrator may have put "
                    "it there");
}
