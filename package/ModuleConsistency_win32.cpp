/*
 * Lets the platform-neutral ConsistencyFileScanner read, seek, size and write a file through a
 * Win32 handle, by way of HandleByteSource. Checking opens the file read-only, either by a narrow
 * path or by a module's wide file name, and reports success only when the scanner's pass completes
 * and its digests match. Stamping opens the file read-write and has the scanner write the digest.
 * Each failing byte-source call keeps its Windows error code for LastError. A file that cannot be
 * opened throws ConsistencyErr carrying the CreateFile error.
 */
#include "package/ModuleConsistency.h"

#include "package/ConsistencyFileScanner.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/FileHandle.h"
#include "RiRavLib/SystemPath.h"

#include <windows.h>

namespace {

class HandleByteSource : public ConsistencyByteSource {
public:
    explicit HandleByteSource(HANDLE file) : m_file(file) {}

    bool SeekTo(std::uint32_t offset) override
    {
        // With an explicit high part the offset is taken as unsigned, so
        // files between 2 and 4 GiB still work.
        LONG high = 0;
        // INVALID_SET_FILE_POINTER is also a valid low part of an offset, so only a cleared and
        // then unchanged last error tells a real offset from a failure.
        SetLastError(NO_ERROR);
        DWORD low = SetFilePointer(m_file, static_cast<LONG>(offset), &high, FILE_BEGIN);
        return Check(low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR);
    }

    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        DWORD got = 0;
        bool ok = Check(ReadFile(m_file, buffer, size, &got, nullptr) != FALSE);
        // A short count with success is how ReadFile reports the end of the file. The count is
        // zeroed on failure so that no partial count is taken as data.
        bytesRead = ok ? got : 0;
        return ok;
    }

    bool Write(const void* data, std::uint32_t size) override
    {
        DWORD written = 0;
        if (!Check(WriteFile(m_file, data, size, &written, nullptr) != FALSE))
            return false;
        // WriteFile can succeed yet take fewer bytes without setting any system error, so a code
        // is recorded here to keep LastError from reporting a stale value.
        if (written != size) {
            m_lastError = ERROR_WRITE_FAULT;
            return false;
        }
        return true;
    }

    bool Size(std::uint32_t& size) override
    {
        DWORD high = 0;
        // As in SeekTo, INVALID_FILE_SIZE is also a possible low part, so the cleared last error
        // decides whether it is a failure.
        SetLastError(NO_ERROR);
        DWORD low = GetFileSize(m_file, &high);
        if (!Check(low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR))
            return false;
        // File offsets are 32-bit; an installer never comes near 4 GiB.
        if (high != 0) {
            m_lastError = ERROR_FILE_TOO_LARGE;
            return false;
        }
        size = low;
        return true;
    }

    unsigned long LastError() const override { return m_lastError; }

private:
    // The code is recorded only on failure, so a later successful call never clears the code of
    // the last failure.
    bool Check(bool ok)
    {
        if (!ok)
            m_lastError = GetLastError();
        return ok;
    }

    HANDLE m_file;
    unsigned long m_lastError = 0;
};

}  // namespace

namespace {

bool VerifyOpenedFile(HANDLE opened)
{
    FileHandle file(opened);
    if (!file.IsValid())
        throw ConsistencyErr("VerifyModuleFileConsistency() - CreateFile() failed", GetLastError());
    HandleByteSource source(file.Get());
    ConsistencyFileScanner scanner(source);
    // DigestsMatch is asked only after Scan succeeded, so an I/O failure yields false without a
    // comparison.
    return scanner.Scan() && scanner.DigestsMatch();
}

}  // namespace

bool VerifyFileConsistency(const std::string& path)
{
    // FILE_SHARE_READ admits other readers but refuses writers while the check runs. OPEN_EXISTING
    // makes a missing file fail and throw instead of being created.
    return VerifyOpenedFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool VerifyModuleFileConsistency(HMODULE module)
{
    // By its wide name: the check must not depend on whether the code page
    // can spell the folder the installer was downloaded to.
    return VerifyOpenedFile(CreateFileW(WideModuleFileName(module).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void ApplyFileConsistencyDigest(const std::string& path)
{
    // Write access is needed because Stamp writes the digest into the file.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        throw ConsistencyErr("ApplyFileConsistencyDigest() - CreateFile() failed", GetLastError());
    HandleByteSource source(file.Get());
    ConsistencyFileScanner scanner(source);
    scanner.Stamp();
}
