// What the integrity digest leaves out of a PE file, read from arbitrary
// bytes. The first four bytes give how far the file runs on behind the bytes
// handed in (the scanner hands in its first block only); the rest is the
// head of the file. Whatever the bytes: only the head is read, the regions
// left out lie in the file, in order and apart, the headers read lie in the
// head, and a table at the end is exactly where hashing stops.
#include "package/PeSigningLayout.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size - 4 > 0x100000)
        return 0;
    const std::uint32_t beyond = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16) |
                                 static_cast<std::uint32_t>(data[3]) << 24;
    // A copy of exactly the head, so that the sanitizer sees any read past it.
    const std::vector<unsigned char> head(data + 4, data + size);
    const std::uint32_t headSize = static_cast<std::uint32_t>(head.size());
    const std::uint64_t wanted = std::uint64_t{headSize} + beyond;
    const std::uint32_t fileSize = wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(wanted);

    const PeSigningLayout layout = ReadPeSigningLayout(head.empty() ? nullptr : head.data(), headSize, fileSize);

    FUZZ_CHECK(layout.leftOut.size() <= 3);
    std::uint64_t previousEnd = 0;
    for (const ConsistencyRegion& r : layout.leftOut) {
        FUZZ_CHECK(r.size > 0);
        FUZZ_CHECK(r.offset >= previousEnd);
        previousEnd = std::uint64_t{r.offset} + r.size;
        FUZZ_CHECK(previousEnd <= fileSize);
    }
    // The checksum and the entry are header fields, read from the head.
    for (std::size_t i = 0; i < layout.leftOut.size() && i < 2; ++i)
        FUZZ_CHECK(std::uint64_t{layout.leftOut[i].offset} + layout.leftOut[i].size <= headSize);
    FUZZ_CHECK(std::uint64_t{layout.headers.offset} + layout.headers.size <= headSize);
    FUZZ_CHECK(layout.leftOut.empty() || layout.headers.size > 0);

    switch (layout.certTable) {
    case ConsistencyCertTable::AtEnd:
        FUZZ_CHECK(layout.leftOut.size() == 3);
        FUZZ_CHECK(previousEnd == fileSize);
        FUZZ_CHECK(layout.hashedEnd == layout.leftOut.back().offset);
        FUZZ_CHECK(layout.hashedEnd >= layout.headers.offset + layout.headers.size);
        break;
    case ConsistencyCertTable::Misplaced:
        FUZZ_CHECK(layout.leftOut.size() == 2);
        FUZZ_CHECK(layout.hashedEnd == fileSize);
        break;
    case ConsistencyCertTable::Absent:
        FUZZ_CHECK(layout.leftOut.size() <= 2);
        FUZZ_CHECK(layout.hashedEnd == fileSize);
        break;
    }
    return 0;
}
