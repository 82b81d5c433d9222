#include "package/PeSigningLayout.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t U16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

PeSigningLayout ReadPeSigningLayout(const unsigned char* head, std::uint32_t headSize, std::uint32_t fileSize)
{
    PeSigningLayout layout;
    layout.hashedEnd = fileSize;
    if (headSize < 0x40 || head[0] != 'M' || head[1] != 'Z')
        return layout;
    const std::uint32_t pe = U32(head + 0x3C);
    if (pe > headSize || headSize - pe < 24 || std::memcmp(head + pe, "PE\0\0", 4) != 0)
        return layout;
    const std::uint32_t optionalSize = U16(head + pe + 20);
    const std::uint32_t optional = pe + 24;
    layout.headers = {pe, std::min(headSize - pe, 24 + optionalSize)};
    if (headSize - optional < optionalSize || optionalSize < 68)
        return layout;
    std::uint32_t countAt = 0, directoryAt = 0;
    switch (U16(head + optional)) {
    case 0x10B:  // PE32
        countAt = 92;
        directoryAt = 96;
        break;
    case 0x20B:  // PE32+
        countAt = 108;
        directoryAt = 112;
        break;
    default:
        return layout;
    }
    layout.leftOut.push_back({optional + 64, 4});

    // The certificate table is the fifth entry of the data directory.
    const std::uint32_t entry = directoryAt + 4 * 8;
    if (optionalSize < entry + 8 || U32(head + optional + countAt) <= 4)
        return layout;
    layout.leftOut.push_back({optional + entry, 8});
    const std::uint32_t tableAt = U32(head + optional + entry);
    const std::uint32_t tableSize = U32(head + optional + entry + 4);
    if (tableAt == 0 && tableSize == 0)
        return layout;
    // A signer appends the table behind everything else. Any other place
    // (outside the file, over the headers, short of the end) is damage, and
    // so is a file cut off inside its signature.
    if (tableSize == 0 || tableAt < optional + optionalSize || tableAt > fileSize || fileSize - tableAt != tableSize) {
        layout.certTable = ConsistencyCertTable::Misplaced;
        return layout;
    }
    layout.leftOut.push_back({tableAt, tableSize});
    layout.certTable = ConsistencyCertTable::AtEnd;
    layout.hashedEnd = tableAt;
    return layout;
}
