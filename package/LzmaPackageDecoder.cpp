#include "package/LzmaPackageDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "RiRavLib/Exceptions.h"
#include "lzmasdk/LzmaDec.h"

namespace {

constexpr unsigned kMaxPropertiesByte = 225;  // (4 * 5 + 4) * 9 + 8 + 1
constexpr std::uint64_t kSizeUnknown = ~std::uint64_t(0);

[[noreturn]] void ThrowDecodeError(SRes r) {
    // The decoder's own numbers: 1 corrupt data, 2 out of memory, 4
    // unsupported properties.
    throw InstallError("LzmaDecode() failed: error " + std::to_string(r));
}

void* Allocate(ISzAllocPtr, std::size_t size) { return std::malloc(size); }
void Release(ISzAllocPtr, void* block) { std::free(block); }
const ISzAlloc kHeap = {Allocate, Release};

}  // namespace

struct LzmaPackageDecoder::Stream {
    CLzmaDec state;
    const unsigned char* in = nullptr;
    std::size_t inLeft = 0;
    // What the previous chunk left to report: the caller sees the bytes it
    // got before the reason why no more will come.
    bool endedEarly = false;
    bool stalled = false;
    Stream() { LzmaDec_Construct(&state); }
    ~Stream() { LzmaDec_Free(&state, &kHeap); }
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

    // A dictionary larger than everything the stream produces is never
    // reached, so it is not allocated; the decoder has a minimum of its own.
    const std::uint32_t dict = static_cast<std::uint32_t>(std::min<std::uint64_t>(dictSize, declared));
    const unsigned char properties[LZMA_PROPS_SIZE] = {
        static_cast<unsigned char>(props),    static_cast<unsigned char>(dict),
        static_cast<unsigned char>(dict >> 8), static_cast<unsigned char>(dict >> 16),
        static_cast<unsigned char>(dict >> 24)};

    m_stream.reset(new Stream);
    const SRes allocated = LzmaDec_Allocate(&m_stream->state, properties, LZMA_PROPS_SIZE, &kHeap);
    if (allocated != SZ_OK)
        ThrowDecodeError(allocated);
    LzmaDec_Init(&m_stream->state);
    m_stream->in = data + HeaderSize;
    m_stream->inLeft = size - HeaderSize;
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
        ThrowDecodeError(SZ_ERROR_DATA);

    SizeT produced = static_cast<SizeT>(std::min<std::uint64_t>(m_remaining, m_chunkSize));
    SizeT consumed = m_stream->inLeft;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes r = LzmaDec_DecodeToBuf(&m_stream->state, buffer, &produced, m_stream->in, &consumed,
                                       LZMA_FINISH_ANY, &status);
    if (r != SZ_OK)
        ThrowDecodeError(r);
    m_stream->in += consumed;
    m_stream->inLeft -= consumed;
    count = produced;
    m_remaining -= count;
    if (m_remaining != 0) {
        m_stream->endedEarly = status == LZMA_STATUS_FINISHED_WITH_MARK;
        m_stream->stalled = count == 0 && consumed == 0;
    }
    return true;
}
