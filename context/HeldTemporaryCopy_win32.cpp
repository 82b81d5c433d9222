/*
 * Creates, fills and holds the private temporary copy described in the header, and finds the
 * temporary folder and reads whole files. The constructor makes a randomly named folder with
 * PrivateFolderAccess and opens it without delete sharing. It writes the file through a CREATE_NEW
 * handle, closes that handle, reopens the file for reading with read sharing only, and compares
 * what it reads with content. Any failure closes both handles and removes the file and folder
 * before rethrowing. Release closes the handles, and the destructor calls it again.
 */
#include "context/HeldTemporaryCopy.h"

#include "RiRavLib/Exceptions.h"
#include "context/FolderAccess.h"
#include "RiRavLib/NumberText.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/WinError.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

// Ten names are tried, and only when a name already exists.
const int kFolderAttempts = 10;

[[noreturn]] void Fail(const char* call)
{
    // The error is read first. Callers that run cleanup calls before failing restore it with
    // SetLastError beforehand.
    const DWORD error = GetLastError();
    throw InstallError(std::string(call) + " failed: " + DescribeWindowsError(error));
}

// 64 bits from the system's cryptographic provider, as 16 hexadecimal digits.
std::string RandomName()
{
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT needs no key container, only random bytes.
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        Fail("CryptAcquireContext()");
    unsigned long long value = 0;
    const BOOL generated = CryptGenRandom(provider, sizeof value, reinterpret_cast<BYTE*>(&value));
    const DWORD error = GetLastError();
    CryptReleaseContext(provider, 0);
    if (!generated) {
        SetLastError(error);
        Fail("CryptGenRandom()");
    }
    return HexText(value, 16);
}

void Close(void*& handle)
{
    // Nulling the handle lets Release run twice, early and from the destructor, without closing
    // anything twice.
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
    }
}

}  // namespace

std::optional<std::string> TemporaryFolderPath()
{
    const std::wstring folder = WideTemporaryFolder();
    if (folder.empty())
        return std::nullopt;
    return AnsiSystemPath(folder, "The temporary folder",
                          "set TEMP and TMP to a folder whose name that code page can spell");
}

std::string TemporaryFolder()
{
    std::optional<std::string> folder = TemporaryFolderPath();
    if (!folder)
        Fail("GetTempPath()");
    return *folder;
}

std::string ReadWholeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("CreateFile()");
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    BOOL ok;
    // The loop stops at end of file (read is 0) or at a failed read; ok tells the two apart.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0)
        content.append(buffer, read);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        Fail("ReadFile()");
    }
    return content;
}

HeldTemporaryCopy::HeldTemporaryCopy(const std::string& temporary, const std::string& fileName,
                                     const std::string& content)
{
    // The folder is the user's and the system's alone, whatever the
    // temporary folder lets others do.
    const AccessList access = AccessListsSupported() ? PrivateFolderAccess(RunningUserSid()) : AccessList();
    // A name taken already is someone else's (or a planted) folder: another
    // name, never its content.
    for (int attempt = 1;; ++attempt) {
        m_folder = JoinPath(temporary, "Vantrel-" + RandomName());
        if (CreateFolderWithAccess(m_folder, access))
            break;
        // Any error but a taken name ends at once, and so does the tenth taken name.
        if (attempt == kFolderAttempts || GetLastError() != ERROR_ALREADY_EXISTS)
            Fail("CreateDirectory()");
    }
    try {
        // Held without delete sharing: the folder cannot be renamed or
        // replaced while the file in it is in use.
        HANDLE folder = CreateFileA(m_folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder.
        if (folder == INVALID_HANDLE_VALUE)
            Fail("CreateFile()");
        m_folderHandle = folder;

        // Set before the file is made, so the cleanup below deletes the right path.
        m_path = JoinPath(m_folder, fileName);
        // With no sharing and CREATE_NEW, this fails if anything exists at the name, and nobody
        // else can open the file while it is written.
        HANDLE writer =
            CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (writer == INVALID_HANDLE_VALUE)
            Fail("CreateFile()");
        DWORD written = 0;
        // One write of the whole content, whose size must fit a DWORD.
        const BOOL wrote = WriteFile(writer, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        const DWORD error = GetLastError();
        CloseHandle(writer);
        if (!wrote || written != content.size()) {
            // A write that succeeds but writes less is reported as a full disk.
            SetLastError(wrote ? ERROR_HANDLE_DISK_FULL : error);
            Fail("WriteFile()");
        }

        // Read sharing only: nobody can open the file for writing or delete it while this handle
        // is held.
        HANDLE holder =
            CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (holder == INVALID_HANDLE_VALUE)
            Fail("CreateFile()");
        m_fileHandle = holder;
        std::string check;
        check.reserve(content.size());
        char buffer[65536];
        DWORD read = 0;
        // A failed read ends the loop early, and the comparison below then rejects the shorter
        // text.
        while (ReadFile(holder, buffer, sizeof buffer, &read, nullptr) && read > 0)
            check.append(buffer, read);
        if (check != content)
            throw InstallError("The temporary copy " + m_path + " was changed after it was written");
    } catch (...) {
        // Our own handles block the deletion and the folder removal, so they are closed first.
        Release();
        DeleteFileA(m_path.c_str());
        RemoveDirectoryA(m_folder.c_str());
        throw;
    }
}

HeldTemporaryCopy::~HeldTemporaryCopy()
{
    Release();
}

void HeldTemporaryCopy::Release()
{
    Close(m_fileHandle);
    Close(m_folderHandle);
}
