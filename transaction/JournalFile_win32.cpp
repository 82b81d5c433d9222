/*
 * Keeps each site's journal in a folder under Program Files and writes it so that every piece
 * reaches the disk before the call returns. The folders are made, when missing, with an
 * administrators-only access list where the system can build one. The constructor opens an
 * existing journal or creates a new one. Write and Commit go through Append, which writes at the
 * end, checks the length and flushes. Remove closes the handle before it deletes the file and any
 * folders left empty. m_file holds the handle and is null once closed, and Append refuses to write
 * then.
 */
#include "transaction/JournalFile.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/FaultPoint.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"
#include "context/ShellFolders.h"
#include "duriv/DllLoader.h"

#include <windows.h>
#include <sddl.h>

namespace {

// Full control for the system and the administrators, nothing for anybody
// else, and nothing inherited from Program Files.
const char kAdministratorsOnly[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

[[noreturn]] void Fail(const std::string& what, DWORD error)
{
    throw InstallError(what + " failed: " + DescribeWindowsError(error));
}

// A folder made with the administrators-only list where the system can make
// one from its text (Windows 2000 on); elsewhere with what Program Files
// hands down. A folder that is there already is used as it is: only an
// administrator can have made it in Program Files.
void MakeFolder(const std::string& path)
{
    using Convert = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    // The conversion function is looked up at run time, so a system without it still gets a
    // folder, made with the inherited access.
    DllLoader advapi;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (advapi.load("advapi32.dll", true)) {
        try {
            auto convert =
                reinterpret_cast<Convert>(advapi.getProc("ConvertStringSecurityDescriptorToSecurityDescriptorA"));
            // On failure the descriptor is reset to null, and CreateDirectory then falls back to
            // the default.
            if (!convert(kAdministratorsOnly, SDDL_REVISION_1, &descriptor, nullptr))
                descriptor = nullptr;
        } catch (const DllLoader::Err&) {
        }
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const BOOL made = CreateDirectoryA(path.c_str(), descriptor ? &attributes : nullptr);
    // Taken before LocalFree, which could change the last error.
    const DWORD error = GetLastError();
    if (descriptor)
        LocalFree(descriptor);
    // An existing folder is used, not an error.
    if (!made && error != ERROR_ALREADY_EXISTS)
        Fail("Making the journal folder " + path + ": CreateDirectory()", error);
}

}  // namespace

std::string JournalFolder()
{
    return JoinPath(JoinPath(GetProgramFilesFolder(), "Corvane"), "Journal");
}

std::string JournalPath(const std::string& site)
{
    return JoinPath(JournalFolder(), site + ".journal");
}

bool JournalExists(const std::string& site)
{
    // Any entry at the path counts; its attributes are not looked at.
    return GetFileAttributesA(JournalPath(site).c_str()) != INVALID_FILE_ATTRIBUTES;
}

JournalFile::JournalFile(const std::string& site, const std::string& installDir, Opening opening)
    : m_path(JournalPath(site))
{
    // Appending only: each write goes to the end, wherever another writer
    // has left it.
    const DWORD access = FILE_APPEND_DATA | SYNCHRONIZE;
    // Without FILE_SHARE_DELETE, nobody can delete the journal while a run holds it open.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH;
    // Continue opens an existing journal and returns without writing a beginning, which that
    // journal already has. Only a missing file or folder falls through to a new journal; any other
    // error throws.
    if (opening == Opening::Continue) {
        const HANDLE file = CreateFileA(m_path.c_str(), access, sharing, nullptr, OPEN_EXISTING, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_file = file;
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            Fail("Opening the journal " + m_path + ": CreateFile()", error);
    }
    const std::string folder = JournalFolder();
    // The parent first, then the journal folder, since CreateDirectoryA makes one level only.
    MakeFolder(SplitAtLastComponent(folder).head);
    MakeFolder(folder);
    // CREATE_NEW fails when the file exists, so Begin never appends to a journal still to be
    // rolled back.
    const HANDLE file = CreateFileA(m_path.c_str(), access, sharing, nullptr, CREATE_NEW, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("Starting the journal " + m_path + ": CreateFile()", GetLastError());
    m_file = file;
    // If the beginning cannot be written, the new file is removed again, so no journal without its
    // first lines is left behind.
    try {
        Append(JournalBeginning(site, installDir, GetProgramsFolder()));
    } catch (...) {
        Remove();
        throw;
    }
}

JournalFile::~JournalFile()
{
    if (m_file)
        CloseHandle(static_cast<HANDLE>(m_file));
}

void JournalFile::Append(const std::string& text)
{
    if (!m_file)
        throw InstallError("Writing the journal " + m_path + " failed: it is closed");
    const HANDLE file = static_cast<HANDLE>(m_file);
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        Fail("Writing the journal " + m_path + ": WriteFile()", GetLastError());
    // A short write counts as a failure, reported as ERROR_WRITE_FAULT since WriteFile itself
    // succeeded.
    if (written != text.size())
        Fail("Writing the journal " + m_path + ": WriteFile()", ERROR_WRITE_FAULT);
    if (!FlushFileBuffers(file))
        Fail("Writing the journal " + m_path + ": FlushFileBuffers()", GetLastError());
}

void JournalFile::Write(const UninstallAction& undo)
{
    const std::string statement = JournalStatement(undo);
    Append(statement);
    // The fault point gets the statement without its CR LF, once the statement is on disk; a cut
    // there leaves the statement but not its change.
    FAULT_POINT("journal", statement.substr(0, statement.size() - 2));
}

void JournalFile::Commit()
{
    // Append throws when this fails, and the journal then stays without its committed line.
    Append(JournalCommitted());
    Remove();
}

void JournalFile::Remove()
{
    // The handle is closed first: it does not share delete, so DeleteFileA would be refused while
    // it is open. A failed deletion is ignored.
    if (m_file) {
        CloseHandle(static_cast<HANDLE>(m_file));
        m_file = nullptr;
    }
    DeleteFileA(m_path.c_str());
    // Only while empty: other sites' journals stay.
    const std::string folder = JournalFolder();
    // The parent is tried only when the journal folder went, and each removal fails on a folder
    // that is not empty.
    if (RemoveDirectoryA(folder.c_str()))
        RemoveDirectoryA(SplitAtLastComponent(folder).head.c_str());
}
