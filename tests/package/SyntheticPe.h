// Small PE files for the host tests of what the digest leaves out: the
// headers a linker writes (DOS header, "PE\0\0", file header, optional header
// with its data directory), the program's own stamp block further on, and,
// once "signed", a certificate table appended and pointed at the way a signer
// does it. The real signer is used on the real installer under Wine.
#pragma once

#include "package/ConsistencyFileScanner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace synthetic_pe {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kPeAt = 0x80;
constexpr std::uint32_t kOptionalAt = kPeAt + 24;
constexpr std::uint32_t kChecksumAt = kOptionalAt + 64;
constexpr std::uint16_t kPe32 = 0x10B;
constexpr std::uint16_t kPe32Plus = 0x20B;

inline std::uint32_t EntryAt(std::uint16_t magic) { return kOptionalAt + (magic == kPe32Plus ? 144 : 128); }
inline std::uint16_t OptionalSize(std::uint16_t magic) { return magic == kPe32Plus ? 240 : 224; }

inline void Put16(Bytes& f, std::size_t at, std::uint32_t v)
{
    f[at] = static_cast<unsigned char>(v);
    f[at + 1] = static_cast<unsigned char>(v >> 8);
}

inline void Put32(Bytes& f, std::size_t at, std::uint32_t v)
{
    Put16(f, at, v & 0xFFFF);
    Put16(f, at + 2, v >> 16);
}

inline std::uint32_t Get32(const Bytes& f, std::size_t at)
{
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// `size` bytes: PE headers, filler free of 0xFF and of the marker's first
// byte, and this program's stamp block at `stampAt` (unless it is 0).
inline Bytes Image(std::size_t size, std::size_t stampAt, std::uint16_t magic = kPe32)
{
    Bytes f(size);
    for (std::size_t i = 0; i < size; ++i)
        f[i] = static_cast<unsigned char>(1 + (i * 31 + 5) % 90);
    f[0] = 'M';
    f[1] = 'Z';
    Put32(f, 0x3C, kPeAt);
    const unsigned char signature[] = {'P', 'E', 0, 0};
    std::copy(signature, signature + 4, f.begin() + kPeAt);
    Put16(f, kPeAt + 4, 0x14C);
    Put16(f, kPeAt + 20, OptionalSize(magic));
    Put16(f, kOptionalAt, magic);
    Put32(f, kChecksumAt, 0x0001A2B3);
    Put32(f, kOptionalAt + (magic == kPe32Plus ? 108 : 92), 16);
    const std::uint32_t directory = kOptionalAt + (magic == kPe32Plus ? 112 : 96);
    std::fill(f.begin() + directory, f.begin() + directory + 16 * 8, 0);
    if (stampAt != 0) {
        const unsigned char* block = ConsistencyMarker();
        std::copy(block, block + sizeof(ConsistencyStampBlock), f.begin() + stampAt);
    }
    return f;
}

// Bytes of a certificate table: anything, 0xFF and marker bytes included.
inline Bytes CertTable(std::size_t size, unsigned seed)
{
    Bytes t(size);
    for (std::size_t i = 0; i < size; ++i)
        t[i] = static_cast<unsigned char>(i * 7 + seed * 13);
    return t;
}

// What a signer does: drop the old certificate table, if any, append the new
// one, point the entry at it and write a new checksum.
inline Bytes Signed(Bytes file, const Bytes& table, std::uint16_t magic = kPe32)
{
    const std::uint32_t entry = EntryAt(magic);
    if (Get32(file, entry) != 0)
        file.resize(Get32(file, entry));
    Put32(file, entry, static_cast<std::uint32_t>(file.size()));
    Put32(file, entry + 4, static_cast<std::uint32_t>(table.size()));
    Put32(file, kChecksumAt, Get32(file, kChecksumAt) + 0x1111);
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

}  // namespace synthetic_pe
