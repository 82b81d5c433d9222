/*
 * Verifies and stamps files named by a path on the host, using C stdio. StdioByteSource adapts a
 * FILE to ConsistencyByteSource and records an error code for each failed call. FileCloser owns
 * the FILE, so it is closed on every way out, including exceptions. Verification opens the file
 * read-only; stamping opens it for update and checks the final close.
 */
#include "package/ModuleConsistency.h"

#include "package/ConsistencyFileScanner.h"
#include "RiRavLib/Exceptions.h"

#include <cerrno>
#include <cstdio>

namespace {

class StdioByteSource : public ConsistencyByteSource {
public:
    explicit StdioByteSource(std::FILE* file) : m_file(file) {}

    bool SeekTo(std::uint32_t offset) override
    {
        return Check(std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0);
    }

    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        bytesRead = static_cast<std::uint32_t>(std::fread(buffer, 1, size, m_file));
        // A short read without a stream error counts as success: it is the end of the file, which
        // the scanner sees as fewer or zero bytes read.
        return Check(bytesRead == size || !std::ferror(m_file));
    }

    bool Write(const void* data, std::uint32_t size) override
    {
        // Flushing here makes a full disk show up as a failed write.
        return Check(std::fwrite(data, 1, size, m_file) == size && std::fflush(m_file) == 0);
    }

    bool Size(std::uint32_t& size) override
    {
        if (!Check(std::fseek(m_file, 0, SEEK_END) == 0))
            return false;
        const long end = std::ftell(m_file);
        if (!Check(end >= 0))
            return false;
        // The scanner's offsets are 32-bit, so a file of 4 GiB or more is refused with EFBIG
        // rather than having its size truncated.
        if (static_cast<unsigned long>(end) > 0xFFFFFFFFul) {
            m_lastError = EFBIG;
            return false;
        }
        size = static_cast<std::uint32_t>(end);
        return true;
    }

    unsigned long LastError() const override { return m_lastError; }

private:
    bool Check(bool ok)
    {
        // errno can be zero after a failed stdio call; EIO is reported then, so every failure
        // yields a nonzero code.
        if (!ok)
            m_lastError = static_cast<unsigned long>(errno ? errno : EIO);
        return ok;
    }

    std::FILE* m_file;
    unsigned long m_lastError = 0;
};

class FileCloser {
public:
    explicit FileCloser(std::FILE* f) : m_f(f) {}
    ~FileCloser()
    {
        if (m_f)
            std::fclose(m_f);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    std::FILE* Get() const { return m_f; }
    // The last buffered write may fail only here.
    bool Close()
    {
        // The member is cleared first so that the destructor never closes the stream a second
        // time.
        std::FILE* f = m_f;
        m_f = nullptr;
        return std::fclose(f) == 0;
    }

private:
    std::FILE* m_f;
};

}  // namespace

bool VerifyFileConsistency(const std::string& path)
{
    FileCloser file(std::fopen(path.c_str(), "rb"));
    if (!file.Get())
        throw ConsistencyErr("VerifyModuleFileConsistency() - CreateFile() failed", static_cast<unsigned long>(errno));
    StdioByteSource source(file.Get());
    ConsistencyFileScanner scanner(source);
    // A missing stamp, a misplaced certificate-table entry and a differing digest all give false;
    // only I/O failures throw.
    return scanner.Scan() && scanner.DigestsMatch();
}

void ApplyFileConsistencyDigest(const std::string& path)
{
    // "r+b" opens an existing file for reading and writing without truncating it, since Stamp
    // scans and then writes in place.
    FileCloser file(std::fopen(path.c_str(), "r+b"));
    if (!file.Get())
        throw ConsistencyErr("ApplyFileConsistencyDigest() - CreateFile() failed", static_cast<unsigned long>(errno));
    StdioByteSource source(file.Get());
    ConsistencyFileScanner scanner(source);
    scanner.Stamp();
    if (!file.Close())
        throw ConsistencyErr("ConsistencyFileScanner::Apply() - WriteFile() failed", static_cast<unsigned long>(errno));
}
