// The package resource's LZMA header and decoding loop, driving the record
// parser as the installer does. The first byte chooses the mode:
//   even: the rest is a resource as it stands (header and raw LZMA data);
//   odd:  the rest is plain content, compressed here and then cut short by
//         the amount the second byte names; decoding must give back exactly
//         that content or, cut short, fail with a prefix of it.
// A small output chunk is used as well as the installer's, so that the loop
// runs many times per input.
#include "package/LzmaPackageDecoder.h"
#include "package/PackageRecordParser.h"
#include "RiRavLib/Exceptions.h"
#include "fuzz/FuzzCheck.h"

#include <lzma.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// More than any seed needs; a run that would produce more stops here.
constexpr std::uint64_t kOutputLimit = 1u << 20;
// The decoder allocates the dictionary the header asks for (up to the
// declared size); beyond this the test would measure the machine's memory.
constexpr std::uint64_t kDictionaryLimit = 1u << 20;

class NullOutput : public PackageOutput {
public:
    void OpenFile(const std::string&) override {}
    void WriteData(const unsigned char*, std::size_t) override {}
    void CloseFile() override {}
};

std::uint64_t DictionaryNeed(const unsigned char* data, std::size_t size)
{
    if (size < LzmaPackageDecoder::HeaderSize)
        return 0;
    std::uint64_t dict = 0, declared = 0;
    for (int i = 3; i >= 0; --i)
        dict = dict << 8 | data[1 + i];
    for (int i = 7; i >= 0; --i)
        declared = declared << 8 | data[5 + i];
    return std::min(std::max<std::uint64_t>(dict, 1), std::max<std::uint64_t>(declared, 4096));
}

// Decodes the resource; the bytes produced go to `out` and through a
// record parser. Returns the failure text, empty on success.
std::string Decode(const unsigned char* data, std::size_t size, std::size_t chunkSize, std::string& out)
{
    NullOutput sink;
    PackageRecordParser parser(sink, PackageRecordParser::PlatformWin32Nt);
    parser.Reset("C:\\target", "C:\\target\\uninst.exe");
    try {
        LzmaPackageDecoder decoder(data, size, chunkSize);
        const unsigned char* chunk = nullptr;
        std::size_t count = 0;
        while (decoder.Next(chunk, count)) {
            FUZZ_CHECK(count <= chunkSize);
            FUZZ_CHECK(out.size() + count <= decoder.DeclaredSize());
            out.append(reinterpret_cast<const char*>(chunk), count);
            FUZZ_CHECK(decoder.Remaining() == decoder.DeclaredSize() - out.size());
            try {
                parser.ProcessOutBytes(chunk, count);
            } catch (const InstallError&) {
                // The records are arbitrary here; the decoding goes on.
            }
            if (out.size() >= kOutputLimit)
                return "";
        }
        FUZZ_CHECK(out.size() == decoder.DeclaredSize());
    } catch (const InstallError& e) {
        const std::string text = e.what();
        FUZZ_CHECK(!text.empty());
        return text;
    }
    return "";
}

void RoundTrip(const unsigned char* data, std::size_t size, unsigned cut)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 0))
        return;
    options.dict_size = LZMA_DICT_SIZE_MIN;
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &options) != LZMA_OK)
        return;
    std::vector<unsigned char> packed(size + size / 2 + 1024);
    strm.next_in = data;
    strm.avail_in = size;
    strm.next_out = packed.data();
    strm.avail_out = packed.size();
    lzma_ret r = lzma_code(&strm, LZMA_FINISH);
    packed.resize(packed.size() - strm.avail_out);
    lzma_end(&strm);
    FUZZ_CHECK(r == LZMA_STREAM_END);
    // The encoder writes "size unknown"; the package states its size.
    for (int i = 0; i < 8; ++i)
        packed[5 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(size) >> (8 * i));

    const std::string content(reinterpret_cast<const char*>(data), size);
    for (std::size_t chunkSize : {std::size_t{7}, std::size_t{0x20000}}) {
        std::string out;
        const std::string error = Decode(packed.data(), packed.size(), chunkSize, out);
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(out == content);
    }
    // Cut short: never the whole content, never a byte that was not there.
    // (The end marker behind the content is not needed, so a cut inside it
    // may still succeed.)
    const std::size_t keep = packed.size() - std::min<std::size_t>(packed.size(), cut);
    std::string out;
    const std::string error = Decode(packed.data(), keep, 7, out);
    FUZZ_CHECK(content.compare(0, out.size(), out) == 0);
    if (keep < LzmaPackageDecoder::HeaderSize)
        FUZZ_CHECK(error == "WriteFilesFromLzmaStream: insufficient stream length");
    if (error.empty())
        FUZZ_CHECK(out == content);
    else
        FUZZ_CHECK(out.size() < content.size() || keep < LzmaPackageDecoder::HeaderSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] & 1) {
        RoundTrip(data + 2, size - 2, data[1]);
        return 0;
    }
    ++data;
    --size;
    if (DictionaryNeed(data, size) > kDictionaryLimit)
        return 0;
    std::string small, large;
    const std::string smallError = Decode(data, size, 1 + data[size - 1] % 64, small);
    const std::string largeError = Decode(data, size, 0x20000, large);
    // The chunk size changes nothing but how the output is handed on; a
    // chunk that fails is not handed on, so on failure the smaller chunks
    // may have delivered more of the same bytes.
    if (small.size() < kOutputLimit && large.size() < kOutputLimit) {
        FUZZ_CHECK(smallError == largeError);
        const std::string& shorter = small.size() < large.size() ? small : large;
        const std::string& longer = small.size() < large.size() ? large : small;
        FUZZ_CHECK(longer.compare(0, shorter.size(), shorter) == 0);
        if (smallError.empty())
            FUZZ_CHECK(small == large);
    }
    return 0;
}
