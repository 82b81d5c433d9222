/*
 * Writes the package's files by feeding LZMA-decoded chunks, produced through a read-ahead, into a
 * record parser. The parser calls back OpenFile, WriteData and CloseFile for each record. OpenFile
 * adds an uninstall token for every file. For a file that did not exist it also writes a journal
 * statement before creating the file and remembers the path. The destructor closes any open handle
 * and, while the transaction rolls back, deletes the remembered files newest first.
 */
#include "transaction/WriteFilesFromLzmaStream.h"

#include <windows.h>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"
#include "context/InstallParams.h"
#include "package/LzmaPackageDecoder.h"
#include "package/PackageReadAhead_win32.h"
#include "package/Resources.h"
#include "transaction/FileOperations.h"
#include "transaction/RebootDeletion.h"

namespace {

// Passed to the parser; when GetVersionExA fails the NT platform is assumed.
unsigned long RunningPlatformId() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return VER_PLATFORM_WIN32_NT;
    return info.dwPlatformId;
}

}  // namespace

WriteFilesFromLzmaStream::WriteFilesFromLzmaStream(Transaction& transaction)
    : TransactionStep(transaction), m_file(INVALID_HANDLE_VALUE), m_parser(*this, RunningPlatformId()) {}

WriteFilesFromLzmaStream::~WriteFilesFromLzmaStream() {
    // Closed before the rollback, so a file left open by a failure is no longer held by this
    // writer when it is deleted.
    CloseFile();
    RollBack([this] {
        // Reverse order, so the newest file is deleted first.
        for (auto it = m_createdFiles.rbegin(); it != m_createdFiles.rend(); ++it)
            RemoveCreatedFile(m_transaction.Params(), *it);
    });
}

void WriteFilesFromLzmaStream::Run(int resourceId, const std::string& targetDir) {
    const ResourceData package = LoadResourceData(resourceId, "BINARY");
    RunFromMemory(package.data, package.size, targetDir);
}

void WriteFilesFromLzmaStream::RunFromMemory(const unsigned char* data, std::size_t size,
                                             const std::string& targetDir) {
    LzmaPackageDecoder decoder(data, size, OutputChunkSize);
    m_targetDir = targetDir;
    // The uninstaller path is given so that the parser skips the run's own uninstaller, which
    // another step writes.
    m_parser.Reset(targetDir, m_transaction.Params().uninstallerPath);
    // Decoding and writing overlap: the files are written on this thread,
    // in the same order and with the same messages, while the next chunk
    // is decoded on another.
    PackageReadAhead readAhead(decoder);
    try {
        const unsigned char* chunk = nullptr;
        std::size_t count = 0;
        while (readAhead.Next(chunk, count))
            m_parser.ProcessOutBytes(chunk, count);
    } catch (...) {
        m_parser.CloseOpenFile();
        throw;
    }
    m_parser.CloseOpenFile();
}

void WriteFilesFromLzmaStream::OpenFile(const std::string& path) {
    // Added for every file, including one that was already there.
    AppendFileDeleteParam(m_transaction, path);
    const bool existed = PathExists(path);
    if (existed) {
        ConfirmOverwrite(m_transaction.Params(), path);
        RemoveLinkInTheWay(path);
    }
    ConsoleLine("Installing " + path);
    // A file that was there is overwritten, never deleted: nothing to undo.
    if (!existed)
        m_transaction.WillChange(FileDeleteKind(m_transaction, path), path);
    CancelDeleteOnReboot(path);
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw InstallError("Error creating target installation file '" + path +
                           "' - CreateFile() failed with the following error: " + DescribeWindowsError(error));
    }
    m_file = file;
    m_targetPath = path;
    // Only a file this writer brought into being is removed by the rollback;
    // one it failed to create was never there to remove.
    if (!existed) {
        m_createdFiles.push_back(path);
        // Only a new file sets m_done; a run that only overwrote files leaves nothing for RollBack
        // to do.
        m_done = true;
    }
}

void WriteFilesFromLzmaStream::WriteData(const unsigned char* data, std::size_t count) {
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(m_file), data, static_cast<DWORD>(count), &written, nullptr)) {
        const DWORD error = GetLastError();
        throw InstallError("Error writing to target installation file '" + m_targetPath +
                           "' - WriteFile() failed with the following error: " + DescribeWindowsError(error));
    }
    // A short write counts as a failure, just like a failed call.
    if (written != count)
        throw InstallError("Error writing to target installation file '" + m_targetPath + "' - WriteFile() wrote " +
                           std::to_string(written) + " bytes instead of " + std::to_string(count));
}

void WriteFilesFromLzmaStream::CloseFile() {
    // Resetting the handle makes repeated calls harmless; the destructor calls this after the
    // parser may already have closed the file.
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(static_cast<HANDLE>(m_file));
        m_file = INVALID_HANDLE_VALUE;
    }
}
