/*
 * Decodes an LZMA package, made of a 13-byte header followed by raw LZMA1 data, from a resource or
 * a memory block, and passes the decoded bytes in chunks to m_parser, which is built with this
 * writer. OpenFile, WriteData and CloseFile create and fill target files through the Windows file
 * API. Each file that did not exist before OpenFile is recorded in m_createdFiles, and the
 * destructor removes those files unless m_committed is set or the install parameters turn rollback
 * off.
 */
#include "package/WriteFilesFromLzmaStream.h"

#include <windows.h>

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"
#include "context/InstallParams.h"
#include "package/Resources.h"
#include "transaction/FileOperations.h"
#include "transaction/RebootDeletion.h"

namespace {

constexpr std::size_t kHeaderSize = 13;
constexpr unsigned kMaxPropertiesByte = 225;  // (4 * 5 + 4) * 9 + 8 + 1
constexpr std::uint64_t kSizeUnknown = ~std::uint64_t(0);

// Falls back to the NT platform id when the version query fails, so the parser always receives a
// definite platform.
unsigned long RunningPlatformId() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return VER_PLATFORM_WIN32_NT;
    return info.dwPlatformId;
}

// The decoder's failures in the numbering the messages have always used:
// 1 corrupt data, 2 out of memory, 4 unsupported.
int DecodeErrorNumber(lzma_ret r) {
    switch (r) {
    case LZMA_DATA_ERROR:
    case LZMA_FORMAT_ERROR:
        return 1;
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return 2;
    case LZMA_OPTIONS_ERROR:
        return 4;
    default:
        // Other results are offset by 100, so they can never be confused with the three numbers
        // above.
        return 100 + static_cast<int>(r);
    }
}

[[noreturn]] void ThrowDecodeError(lzma_ret r) {
    throw InstallError("LzmaDecode() failed: error " + std::to_string(DecodeErrorNumber(r)));
}

// Ends the liblzma stream on every path out of RunFromMemory, including the throws that follow a
// successful init.
struct LzmaDecoder {
    lzma_stream strm = LZMA_STREAM_INIT;
    ~LzmaDecoder() { lzma_end(&strm); }
};

}  // namespace

// m_file starts invalid, so CloseFile in the destructor does nothing if no file was ever opened.
WriteFilesFromLzmaStream::WriteFilesFromLzmaStream()
    : m_file(INVALID_HANDLE_VALUE), m_parser(*this, RunningPlatformId()) {}

WriteFilesFromLzmaStream::~WriteFilesFromLzmaStream() {
    // The handle is closed before the rollback, so the file being written is not held open while
    // the created files are removed.
    CloseFile();
    if (m_committed || TheInstallParams().noRollback)
        return;
    // Files are removed newest first, the reverse of the order OpenFile recorded them.
    for (auto it = m_createdFiles.rbegin(); it != m_createdFiles.rend(); ++it)
        RemoveCreatedFile(*it);
}

void WriteFilesFromLzmaStream::Run(int resourceId, const std::string& targetDir) {
    const ResourceData package = LoadResourceData(resourceId, "BINARY");
    RunFromMemory(package.data, package.size, targetDir);
}

void WriteFilesFromLzmaStream::RunFromMemory(const unsigned char* data, std::size_t size,
                                             const std::string& targetDir) {
    if (size < kHeaderSize)
        throw InstallError("WriteFilesFromLzmaStream: insufficient stream length");
    // Header layout as read here: byte 0 holds the properties, bytes 1-4 the dictionary size and
    // bytes 5-12 the decoded size, both little-endian.
    const unsigned props = data[0];
    if (props >= kMaxPropertiesByte)
        throw InstallError("LzmaDecodeProperties() failed: incorrect stream properties");
    std::uint32_t dictSize = 0;
    // The loop runs from the highest byte down, so data[4] ends up most significant; bytes 00 00
    // 80 00 give 0x800000 = 8388608.
    for (int i = 3; i >= 0; --i)
        dictSize = (dictSize << 8) | data[1 + i];
    std::uint64_t remaining = 0;
    for (int i = 7; i >= 0; --i)
        remaining = (remaining << 8) | data[5 + i];
    if (remaining == kSizeUnknown)
        throw InstallError("WriteFilesFromLzmaStream: end-of-stream marker not supported");
    // declared is kept unchanged because remaining counts down; it is needed for the progress text
    // in errors.
    const std::uint64_t declared = remaining;

    lzma_options_lzma options = {};
    // Example: props 93 gives lc = 93 % 9 = 3, lp = (93 / 9) % 5 = 0 and pb = 93 / 45 = 2.
    options.lc = props % 9;
    options.lp = (props / 9) % 5;
    options.pb = props / 45;
    // A dictionary larger than everything the stream produces is never
    // reached, so it is not allocated; liblzma has a minimum of its own.
    std::uint64_t dict = std::max<std::uint32_t>(dictSize, 1);
    // Example: a header dictionary of 8388608 with 100000 declared bytes gives dict_size 100000.
    dict = std::min<std::uint64_t>(dict, std::max<std::uint64_t>(declared, LZMA_DICT_SIZE_MIN));
    options.dict_size = static_cast<std::uint32_t>(std::max<std::uint64_t>(dict, LZMA_DICT_SIZE_MIN));
    if (options.lc + options.lp > LZMA_LCLP_MAX)
        throw InstallError("LzmaDecodeProperties() failed: unsupported stream properties (lc " +
                           std::to_string(options.lc) + " + lp " + std::to_string(options.lp) + " above " +
                           std::to_string(LZMA_LCLP_MAX) + ")");

    LzmaDecoder decoder;
    // The header is parsed by hand above, so a raw decoder is built from one LZMA1 filter; the
    // LZMA_VLI_UNKNOWN entry ends the filter list.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret init = lzma_raw_decoder(&decoder.strm, filters);
    if (init != LZMA_OK)
        ThrowDecodeError(init);

    std::unique_ptr<unsigned char[]> out(new unsigned char[OutputChunkSize]);
    m_targetDir = targetDir;
    // The parser is reset before any output reaches it, so no state is carried over from an
    // earlier run.
    m_parser.Reset(targetDir, TheInstallParams().uninstallerPath);

    decoder.strm.next_in = data + kHeaderSize;
    decoder.strm.avail_in = size - kHeaderSize;
    try {
        while (remaining != 0) {
            // Output is capped at what is still declared, so the decoder never produces bytes
            // beyond the header's size. Any input left after that point is never read.
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, OutputChunkSize));
            decoder.strm.next_out = out.get();
            decoder.strm.avail_out = chunk;
            const std::size_t inputBefore = decoder.strm.avail_in;
            const lzma_ret r = lzma_code(&decoder.strm, LZMA_RUN);
            // LZMA_BUF_ERROR means no progress was made and is not fatal in itself; the
            // no-progress check below decides whether it is.
            if (r != LZMA_OK && r != LZMA_STREAM_END && r != LZMA_BUF_ERROR)
                ThrowDecodeError(r);
            const std::size_t produced = chunk - decoder.strm.avail_out;
            m_parser.ProcessOutBytes(out.get(), produced);
            remaining -= produced;
            if (remaining == 0)
                break;
            // Without these checks a stream that ends early would be asked
            // for more output forever.
            const std::string done = std::to_string(declared - remaining) + " of " + std::to_string(declared);
            // Example: with 1000 declared bytes, an end marker after 600 produced bytes reports
            // "600 of 1000".
            if (r == LZMA_STREAM_END)
                throw InstallError("LzmaDecode() failed: end marker after " + done + " bytes");
            if (produced == 0 && decoder.strm.avail_in == inputBefore)
                throw InstallError("LzmaDecode() failed: input data ended after " + done + " bytes");
        }
    } catch (...) {
        // The parser's open file is closed before the exception propagates, so the destructor's
        // rollback can remove it.
        m_parser.CloseOpenFile();
        throw;
    }
    m_parser.CloseOpenFile();
}

void WriteFilesFromLzmaStream::OpenFile(const std::string& path) {
    AppendFileDeleteParam(path);
    // Existence is checked before CreateFileA, because CREATE_ALWAYS would create the file and
    // hide that it was new. The same check chooses whether ConfirmOverwrite is asked and whether
    // rollback later owns the file.
    const bool existed = PathExists(path);
    if (existed)
        ConfirmOverwrite(path);
    ConsoleLine("Installing " + ToConsoleText(path));
    CancelDeleteOnReboot(path);
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw InstallError("Error creating target installation file '" + path +
                           "' - CreateFile() failed with the following error: " + DescribeWindowsError(error));
    }
    // m_file and m_targetPath are set only once creation has succeeded, so WriteData's errors
    // always name the file that is actually open.
    m_file = file;
    m_targetPath = path;
    // Only a file this writer brought into being is removed by the rollback;
    // one it failed to create was never there to remove.
    if (!existed)
        m_createdFiles.push_back(path);
}

void WriteFilesFromLzmaStream::WriteData(const unsigned char* data, std::size_t count) {
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(m_file), data, static_cast<DWORD>(count), &written, nullptr)) {
        const DWORD error = GetLastError();
        throw InstallError("Error writing to target installation file '" + m_targetPath +
                           "' - WriteFile() failed with the following error: " + DescribeWindowsError(error));
    }
    // A call that succeeds but writes fewer bytes is also treated as a failure, with both counts
    // reported.
    if (written != count)
        throw InstallError("Error writing to target installation file '" + m_targetPath + "' - WriteFile() wrote " +
                           std::to_string(written) + " bytes instead of " + std::to_string(count));
}

void WriteFilesFromLzmaStream::CloseFile() {
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(static_cast<HANDLE>(m_file));
        // Resetting the handle makes a second CloseFile a no-op, which the destructor relies on.
        m_file = INVALID_HANDLE_VALUE;
    }
}
