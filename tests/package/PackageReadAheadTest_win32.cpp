#include "package/PackageReadAhead_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/StructuredException.h"
#include "package/LzmaPackageDecoder.h"
#include "tests/package/LzmaStreams.h"

namespace {

using lzma_streams::Bytes;
using lzma_streams::Content;
using lzma_streams::Drain;
using lzma_streams::Pack;
using lzma_streams::Read;

Read Direct(const Bytes& packed, std::size_t chunkSize) {
    Read read;
    LzmaPackageDecoder decoder(packed.data(), packed.size(), chunkSize);
    Drain(decoder, read);
    return read;
}

Read Ahead(const Bytes& packed, std::size_t chunkSize) {
    Read read;
    LzmaPackageDecoder decoder(packed.data(), packed.size(), chunkSize);
    PackageReadAhead readAhead(decoder);
    Drain(readAhead, read);
    return read;
}

// Whole streams, an empty one and streams that fail part-way: the same
// chunks, the same bytes and the same failure, after the same bytes.
TEST(PackageReadAhead, GivesWhatTheDecoderGivesInTheSameOrder) {
    const std::string content = Content();
    Bytes cut = Pack(content);
    cut.resize(cut.size() / 2);
    Bytes empty(13, 0);
    empty[0] = 0x5D;
    Bytes overstated = Pack("abc");
    lzma_streams::SetDeclaredSize(overstated, 10);
    const struct {
        const char* what;
        Bytes stream;
        std::size_t chunkSize;
    } cases[] = {
        {"whole, small chunks", Pack(content), 1000},
        {"whole, installer's chunks", Pack(content), 0x20000},
        {"empty", empty, 0x20000},
        {"cut in half", cut, 1000},
        {"end marker early", overstated, 0x20000},
    };
    for (const auto& c : cases) {
        const Read direct = Direct(c.stream, c.chunkSize);
        const Read ahead = Ahead(c.stream, c.chunkSize);
        EXPECT_EQ(ahead.chunks, direct.chunks) << c.what;
        EXPECT_TRUE(ahead.bytes == direct.bytes) << c.what;
        EXPECT_EQ(ahead.failure, direct.failure) << c.what;
    }
    EXPECT_EQ(Direct(cut, 1000).failure, "LzmaDecode() failed: error 1");
    EXPECT_TRUE(Direct(Pack(content), 1000).bytes == content);
}

// A writer that fails stops the decoding: the thread decodes at most the
// chunks it already had room for, not the rest of the package.
TEST(PackageReadAhead, StopsWhenTheWriterStops) {
    const std::string content = Content();
    const Bytes packed = Pack(content);
    const std::size_t chunkSize = 1000;
    LzmaPackageDecoder decoder(packed.data(), packed.size(), chunkSize);
    {
        PackageReadAhead readAhead(decoder);
        const unsigned char* chunk = nullptr;
        std::size_t count = 0;
        ASSERT_TRUE(readAhead.Next(chunk, count));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk), count), content.substr(0, count));
    }
    EXPECT_GE(decoder.Remaining(), content.size() - 3 * chunkSize);
}

// A processor fault while decoding, here a read of compressed bytes that lie
// in memory nobody may read, reaches the writer's thread as the fault's
// exception, where the installation rolls back.
TEST(PackageReadAhead, FaultOnTheDecodingThreadArrivesOnTheWritersThread) {
    InstallStructuredExceptionTranslator();
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    auto* pages = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    const Bytes packed = Pack(Content());
    // The header ends the readable page; the compressed data would follow.
    unsigned char* header = pages + page - LzmaPackageDecoder::HeaderSize;
    std::memcpy(header, packed.data(), LzmaPackageDecoder::HeaderSize);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));

    bool faulted = false;
    try {
        LzmaPackageDecoder decoder(header, packed.size(), 0x20000);
        PackageReadAhead readAhead(decoder);
        const unsigned char* chunk = nullptr;
        std::size_t count = 0;
        while (readAhead.Next(chunk, count)) {
        }
    } catch (const SE_AccessViolation&) {
        faulted = true;
    }
    EXPECT_TRUE(faulted);
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
