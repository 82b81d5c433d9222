#include "package/LzmaPackageDecoder.h"

#include <lzma.h>

#include <algorithm>
#include <string>

#include "RiRavLib/Exceptions.h"

namespace {

constexpr unsigned kMaxPropertiesByte = 225;  // (4 * 5 + 4) * 9 + 8 + 1
constexpr std::uint64_t kSizeUnknown = ~std::uint64_t(0);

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

}  // namespace

struct LzmaPackageDecoder::Stream {
    lzma_stream strm = LZMA_STREAM_INIT;
    // What the previous chunk left to report: the caller sees the bytes it
    // got before the reason why no more will come.
    bool endedEarly = false;
    bool stalled = false;
    ~Stream() { lzma_end(&strm); }
};

LzmaPackageDecoder::LzmaPackageDecoder(const unsigned char* data, std::size_t size, std::size_t chunkSize)
    : m_chunkSize(chunkSize) {
    if (size < HeaderSize)
        throw InstallError("WriteFilesFromLzmaStream: insufficient stream length");
    const unsigned props = data[0];
    if (props >= kMaxPropertiesByte)
        throw InstallError("LzmaDecodeProperties() failed: incorrect stream properties");
    std::uint32_t dictSize = 0;
    for (int i = 3; i >= 0; --i)
        dictSize = (dictSize << 8) | data[1 + i];
    std::uint64_t declared = 0;
    for (int i = 7; i >= 0; --i)
        declared = (declared << 8) | data[5 + i];
    if (declared == kSizeUnknown)
        throw InstallError("WriteFilesFromLzmaStream: end-of-stream marker not supported");
    m_declared = m_remaining = declared;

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

    m_stream.reset(new Stream);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret init = lzma_raw_decoder(&m_stream->strm, filters);
    if (init != LZMA_OK)
        ThrowDecodeError(init);
    m_stream->strm.next_in = data + HeaderSize;
    m_stream->strm.avail_in = size - HeaderSize;
}

LzmaPackageDecoder::~LzmaPackageDecoder() = default;

bool LzmaPackageDecoder::Next(const unsigned char*& chunk, std::size_t& count) {
    // Allocated on first use: a caller with buffers of its own never needs it.
    if (!m_out)
        m_out.reset(new unsigned char[m_chunkSize]);
    chunk = m_out.get();
    return NextInto(m_out.get(), count);
}

bool LzmaPackageDecoder::NextInto(unsigned char* buffer, std::size_t& count) {
    count = 0;
    if (m_remaining == 0)
        return false;
    // Without these checks a stream that ends early would be asked for more
    // output forever. Data cut short is corrupt data to the decoder; an end
    // marker before the declared size is told apart.
    if (m_stream->endedEarly)
        throw InstallError("LzmaDecode() failed: end marker after " + std::to_string(m_declared - m_remaining) +
                           " of " + std::to_string(m_declared) + " bytes");
    if (m_stream->stalled)
        ThrowDecodeError(LZMA_DATA_ERROR);

    lzma_stream& strm = m_stream->strm;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining, m_chunkSize));
    strm.next_out = buffer;
    strm.avail_out = want;
    const std::size_t inputBefore = strm.avail_in;
    const lzma_ret r = lzma_code(&strm, LZMA_RUN);
    if (r != LZMA_OK && r != LZMA_STREAM_END && r != LZMA_BUF_ERROR)
        ThrowDecodeError(r);
    count = want - strm.avail_out;
    m_remaining -= count;
    if (m_remaining != 0) {
        m_stream->endedEarly = r == LZMA_STREAM_END;
        m_stream->stalled = count == 0 && strm.avail_in == inputBefore;
    }
    return true;
}
