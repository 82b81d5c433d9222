#include "package/WriteFilesFromLzmaStream.h"

#include <windows.h>
#include <process.h>

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <exception>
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
        return 100 + static_cast<int>(r);
    }
}

[[noreturn]] void ThrowDecodeError(lzma_ret r) {
    throw InstallError("LzmaDecode() failed: error " + std::to_string(DecodeErrorNumber(r)));
}

struct LzmaDecoder {
    lzma_stream strm = LZMA_STREAM_INIT;
    ~LzmaDecoder() { lzma_end(&strm); }
};

// Decodes the declared size in output chunks of at most OutputChunkSize:
// sink.Buffer() lends the buffer of the next chunk (nullptr: stop), and
// sink.Deliver() takes what was decoded into it. Throws on a decoder failure
// or a stream that ends early, after delivering the bytes decoded before.
template <class Sink>
void DecodeChunks(lzma_stream& strm, std::uint64_t declared, Sink& sink) {
    std::uint64_t remaining = declared;
    while (remaining != 0) {
        const std::size_t chunk = static_cast<std::size_t>(
            std::min<std::uint64_t>(remaining, WriteFilesFromLzmaStream::OutputChunkSize));
        unsigned char* const out = sink.Buffer();
        if (!out)
            return;
        strm.next_out = out;
        strm.avail_out = chunk;
        const std::size_t inputBefore = strm.avail_in;
        const lzma_ret r = lzma_code(&strm, LZMA_RUN);
        if (r != LZMA_OK && r != LZMA_STREAM_END && r != LZMA_BUF_ERROR)
            ThrowDecodeError(r);
        const std::size_t produced = chunk - strm.avail_out;
        sink.Deliver(out, produced);
        remaining -= produced;
        if (remaining == 0)
            break;
        // Without these checks a stream that ends early would be asked
        // for more output forever.
        const std::string done = std::to_string(declared - remaining) + " of " + std::to_string(declared);
        if (r == LZMA_STREAM_END)
            throw InstallError("LzmaDecode() failed: end marker after " + done + " bytes");
        if (produced == 0 && strm.avail_in == inputBefore)
            throw InstallError("LzmaDecode() failed: input data ended after " + done + " bytes");
    }
}

// One output buffer, each chunk parsed (and its files written) before the
// next one is decoded.
struct InlineSink {
    unsigned char* buffer;
    PackageRecordParser& parser;
    unsigned char* Buffer() { return buffer; }
    void Deliver(const unsigned char* bytes, std::size_t count) { parser.ProcessOutBytes(bytes, count); }
};

// Decoding on a thread of its own, up to kSlots chunks ahead of the caller,
// which parses them and writes the files in stream order: the decoder no
// longer waits for the disk, nor the disk for the decoder. Everything but
// lzma_code stays on the caller's thread, so the messages, the questions and
// the file operations come in the same order as with one thread. A failure
// of the decoder travels in the queue behind the chunks decoded before it and
// is thrown on the caller's thread once they are written; when the caller
// fails, the decoder is told to stop and is waited for before the stream and
// the buffers go away.
class DecodeAhead {
public:
    static constexpr int kSlots = 3;
    // The decoder needs little stack: no more than this is reserved for it,
    // rather than the program's default.
    static constexpr unsigned kStackSize = 256 * 1024;

    DecodeAhead(lzma_stream& strm, std::uint64_t declared)
        : m_strm(strm), m_declared(declared),
          m_buffers(new unsigned char[kSlots * WriteFilesFromLzmaStream::OutputChunkSize]),
          m_free(CreateSemaphoreA(nullptr, kSlots, kSlots, nullptr)),
          m_filled(CreateSemaphoreA(nullptr, 0, kSlots, nullptr)) {
        if (m_free && m_filled)
            m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kStackSize, &ThreadMain, this,
                                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    }
    ~DecodeAhead() {
        if (m_thread) {
            InterlockedExchange(&m_stop, 1);
            ReleaseSemaphore(m_free, 1, nullptr);
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        if (m_free)
            CloseHandle(m_free);
        if (m_filled)
            CloseHandle(m_filled);
    }
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // False when the thread could not be started; the caller decodes itself.
    bool Started() const { return m_thread != nullptr; }

    // Hands every decoded chunk to the parser, in order, and rethrows the
    // decoder's failure in its place.
    void ParseAll(PackageRecordParser& parser) {
        std::uint64_t parsed = 0;
        for (int next = 0; parsed != m_declared; next = (next + 1) % kSlots) {
            WaitForSingleObject(m_filled, INFINITE);
            const Slot& slot = m_slots[next];
            parser.ProcessOutBytes(Data(next), slot.count);
            if (slot.error)
                std::rethrow_exception(slot.error);
            parsed += slot.count;
            ReleaseSemaphore(m_free, 1, nullptr);
        }
    }

    // The Sink of DecodeChunks, on the decoding thread.
    unsigned char* Buffer() {
        WaitForSingleObject(m_free, INFINITE);
        return m_stop ? nullptr : Data(m_fill);
    }
    void Deliver(const unsigned char*, std::size_t count) { Publish(count, nullptr); }

private:
    struct Slot {
        std::size_t count = 0;
        std::exception_ptr error;
    };

    unsigned char* Data(int slot) { return m_buffers.get() + slot * WriteFilesFromLzmaStream::OutputChunkSize; }

    void Publish(std::size_t count, std::exception_ptr error) {
        m_slots[m_fill].count = count;
        m_slots[m_fill].error = error;
        m_fill = (m_fill + 1) % kSlots;
        ReleaseSemaphore(m_filled, 1, nullptr);
    }

    static unsigned __stdcall ThreadMain(void* self) {
        static_cast<DecodeAhead*>(self)->Decode();
        return 0;
    }

    void Decode() {
        try {
            DecodeChunks(m_strm, m_declared, *this);
        } catch (...) {
            if (Buffer())
                Publish(0, std::current_exception());
        }
    }

    lzma_stream& m_strm;
    const std::uint64_t m_declared;
    std::unique_ptr<unsigned char[]> m_buffers;
    Slot m_slots[kSlots];
    int m_fill = 0;  // the slot the decoder fills next
    volatile LONG m_stop = 0;
    HANDLE m_free;
    HANDLE m_filled;
    HANDLE m_thread = nullptr;
};

bool SeveralProcessors() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 1;
}

}  // namespace

WriteFilesFromLzmaStream::WriteFilesFromLzmaStream()
    : m_file(INVALID_HANDLE_VALUE), m_parser(*this, RunningPlatformId()) {}

WriteFilesFromLzmaStream::~WriteFilesFromLzmaStream() {
    CloseFile();
    if (m_committed || TheInstallParams().noRollback)
        return;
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
    const unsigned props = data[0];
    if (props >= kMaxPropertiesByte)
        throw InstallError("LzmaDecodeProperties() failed: incorrect stream properties");
    std::uint32_t dictSize = 0;
    for (int i = 3; i >= 0; --i)
        dictSize = (dictSize << 8) | data[1 + i];
    std::uint64_t remaining = 0;
    for (int i = 7; i >= 0; --i)
        remaining = (remaining << 8) | data[5 + i];
    if (remaining == kSizeUnknown)
        throw InstallError("WriteFilesFromLzmaStream: end-of-stream marker not supported");
    const std::uint64_t declared = remaining;

    lzma_options_lzma options = {};
    options.lc = props % 9;
    options.lp = (props / 9) % 5;
    options.pb = props / 45;
    // A dictionary larger than everything the stream produces is never
    // reached, so it is not allocated; liblzma has a minimum of its own.
    std::uint64_t dict = std::max<std::uint32_t>(dictSize, 1);
    dict = std::min<std::uint64_t>(dict, std::max<std::uint64_t>(declared, LZMA_DICT_SIZE_MIN));
    options.dict_size = static_cast<std::uint32_t>(std::max<std::uint64_t>(dict, LZMA_DICT_SIZE_MIN));
    if (options.lc + options.lp > LZMA_LCLP_MAX)
        throw InstallError("LzmaDecodeProperties() failed: unsupported stream properties (lc " +
                           std::to_string(options.lc) + " + lp " + std::to_string(options.lp) + " above " +
                           std::to_string(LZMA_LCLP_MAX) + ")");

    LzmaDecoder decoder;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret init = lzma_raw_decoder(&decoder.strm, filters);
    if (init != LZMA_OK)
        ThrowDecodeError(init);

    m_targetDir = targetDir;
    m_parser.Reset(targetDir, TheInstallParams().uninstallerPath);

    decoder.strm.next_in = data + kHeaderSize;
    decoder.strm.avail_in = size - kHeaderSize;
    try {
        // A second thread pays only with a second processor to run it.
        std::unique_ptr<DecodeAhead> ahead;
        if (SeveralProcessors())
            ahead.reset(new DecodeAhead(decoder.strm, declared));
        if (ahead && ahead->Started()) {
            ahead->ParseAll(m_parser);
        } else {
            ahead.reset();
            std::unique_ptr<unsigned char[]> out(new unsigned char[OutputChunkSize]);
            InlineSink sink{out.get(), m_parser};
            DecodeChunks(decoder.strm, declared, sink);
        }
    } catch (...) {
        m_parser.CloseOpenFile();
        throw;
    }
    m_parser.CloseOpenFile();
}

void WriteFilesFromLzmaStream::OpenFile(const std::string& path) {
    AppendFileDeleteParam(path);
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
    if (written != count)
        throw InstallError("Error writing to target installation file '" + m_targetPath + "' - WriteFile() wrote " +
                           std::to_string(written) + " bytes instead of " + std::to_string(count));
}

void WriteFilesFromLzmaStream::CloseFile() {
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(static_cast<HANDLE>(m_file));
        m_file = INVALID_HANDLE_VALUE;
    }
}
