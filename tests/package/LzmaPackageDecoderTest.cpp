/*
 * Checks the package decoder against LZMA-alone streams made by lzma_streams::Pack. Whole content
 * comes back unchanged in chunks no larger than the chunk size. Header faults raise InstallError
 * with a text naming the cause. Streams that end early or state more than they hold fail after the
 * bytes that did decode. DecodeAll gathers output, chunk sizes and failure text into one result so
 * each case can compare them.
 */
#include "package/LzmaPackageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RiRavLib/Exceptions.h"
#include "tests/package/LzmaStreams.h"

namespace {

using lzma_streams::Bytes;
using lzma_streams::Content;
using lzma_streams::Pack;
using lzma_streams::SetDeclaredSize;

// Decodes the whole stream; the failure text, if any, goes to error.
std::string DecodeAll(const Bytes& packed, std::size_t chunkSize, std::string& error,
                      std::vector<std::size_t>* chunks = nullptr) {
    lzma_streams::Read read;
    // The constructor reads the header and can throw here; Drain catches only failures raised from
    // Next, so this catch puts header failures in read.failure too.
    try {
        LzmaPackageDecoder decoder(packed.data(), packed.size(), chunkSize);
        lzma_streams::Drain(decoder, read);
    } catch (const InstallError& e) {
        read.failure = e.what();
    }
    // error is written only on failure, so a caller reusing it clears it between cases.
    if (!read.failure.empty())
        error = read.failure;
    if (chunks)
        *chunks = read.chunks;
    return read.bytes;
}

TEST(LzmaPackageDecoder, GivesBackTheContentInChunksOfAtMostTheChunkSize) {
    const std::string content = Content();
    const Bytes packed = Pack(content);
    // For the 300000-byte content, 1000 gives at least 300 chunks and 0x20000 (131072) gives at
    // least three.
    for (std::size_t chunkSize : {std::size_t{1000}, std::size_t{0x20000}}) {
        std::string error;
        std::vector<std::size_t> chunks;
        EXPECT_EQ(DecodeAll(packed, chunkSize, error, &chunks), content) << chunkSize;
        EXPECT_EQ(error, "") << chunkSize;
        for (std::size_t c : chunks)
            EXPECT_LE(c, chunkSize);
    }
}

TEST(LzmaPackageDecoder, HeaderFailuresNameTheirCause) {
    Bytes props225 = Pack("x");
    props225[0] = 225;
    Bytes noSize = Pack("x");
    // A declared size of all ones means the size is unknown and only an end marker ends the data.
    SetDeclaredSize(noSize, ~std::uint64_t(0));
    // Twelve bytes is one short of the 13-byte header: five property and dictionary bytes, then
    // eight size bytes.
    const struct {
        const char* what;
        Bytes stream;
        const char* message;
    } cases[] = {
        {"12 bytes", Bytes(12, 0), "WriteFilesFromLzmaStream: insufficient stream length"},
        {"properties 225", props225, "LzmaDecodeProperties() failed: incorrect stream properties"},
        {"no declared size", noSize, "WriteFilesFromLzmaStream: end-of-stream marker not supported"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeAll(c.stream, 0x20000, error), "") << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

// Every properties byte below 225 is a header the decoder takes: 224 is lc 8,
// lp 4 and pb 4, the largest of each.
TEST(LzmaPackageDecoder, EveryPropertiesByteBelow225IsAccepted) {
    Bytes stream = Pack("x");
    for (unsigned props : {0u, 0x5Du, 224u}) {
        stream[0] = static_cast<unsigned char>(props);
        EXPECT_NO_THROW(LzmaPackageDecoder(stream.data(), stream.size(), 0x20000)) << props;
    }
}

TEST(LzmaPackageDecoder, EmptyPackageAndZeroDictionaryAreAccepted) {
    Bytes empty(13, 0);
    empty[0] = 0x5D;
    std::string error;
    EXPECT_EQ(DecodeAll(empty, 0x20000, error), "");
    EXPECT_EQ(error, "");

    Bytes zeroDict = Pack("abc");
    // Bytes 1 to 4 hold the dictionary size, little-endian.
    for (int i = 1; i <= 4; ++i)
        zeroDict[i] = 0;
    EXPECT_EQ(DecodeAll(zeroDict, 0x20000, error), "abc");
    EXPECT_EQ(error, "");
}

// A stream cut short, or one that states more than it holds, must fail and
// not ask the decoder for more output forever.
TEST(LzmaPackageDecoder, StreamsThatEndEarlyFail) {
    const std::string content = Content();
    Bytes cut = Pack(content);
    cut.resize(cut.size() / 2);
    std::string error;
    const std::string partial = DecodeAll(cut, 0x20000, error);
    EXPECT_EQ(error, "LzmaDecode() failed: error 1");
    EXPECT_LT(partial.size(), content.size());
    // The partial output must be a prefix of the content.
    EXPECT_EQ(content.compare(0, partial.size(), partial), 0);

    Bytes overstated = Pack("abc");
    // The header claims 10 bytes, but the data's end marker comes after 3.
    SetDeclaredSize(overstated, 10);
    error.clear();
    EXPECT_EQ(DecodeAll(overstated, 0x20000, error), "abc");
    EXPECT_EQ(error, "LzmaDecode() failed: end marker after 3 of 10 bytes");

    Bytes garbage = Pack("abc");
    // The 13-byte header, still declaring 3 bytes, is kept; the compressed data becomes 64 bytes
    // of 0xFF.
    garbage.resize(13);
    garbage.insert(garbage.end(), 64, 0xFF);
    error.clear();
    DecodeAll(garbage, 0x20000, error);
    EXPECT_EQ(error, "LzmaDecode() failed: error 1");
}

}  // namespace
