// Where an Authenticode signature touches a PE file, read from the file's
// first bytes: the optional header's checksum field, the certificate-table
// entry of the data directory, and the certificate table that entry points
// at, which a signer appends at the very end. The integrity digest leaves
// these out, so that signing a stamped file keeps its digest valid.
//
// Pure: bytes in, layout out, no file access; the consistency scanner calls
// it on its first read block.
#pragma once

#include <cstdint>
#include <vector>

// A run of bytes of the file that the digest leaves out.
struct ConsistencyRegion {
    std::uint32_t offset;
    std::uint32_t size;
    bool operator==(const ConsistencyRegion& o) const { return offset == o.offset && size == o.size; }
};

// Where the certificate-table entry of a PE file points. `Misplaced` (outside
// the file, into its headers, or not up to its very end) is what a damaged or
// cut-off signed file looks like: such a file is never accepted.
enum class ConsistencyCertTable { Absent, AtEnd, Misplaced };

struct PeSigningLayout {
    // What the digest leaves out besides the slot, in file order: the
    // checksum field (4 bytes), the certificate-table entry (8 bytes) and the
    // certificate table. Empty for a file that is no PE file.
    std::vector<ConsistencyRegion> leftOut;
    // The PE headers that were read to decide the above ("PE\0\0", the file
    // header and the optional header as far as the bytes go); empty when
    // there are none.
    ConsistencyRegion headers = {0, 0};
    ConsistencyCertTable certTable = ConsistencyCertTable::Absent;
    // Where the hashed part of the file ends: the start of the certificate
    // table, or the end of the file.
    std::uint32_t hashedEnd = 0;
};

// Reads the layout from the first headSize bytes of a file of fileSize bytes.
// Only headers that lie whole in those bytes are looked at (a linker writes
// them at the start); a file whose headers lie elsewhere, or that is no PE
// file at all, has nothing left out. Never reads outside the head.
PeSigningLayout ReadPeSigningLayout(const unsigned char* head, std::uint32_t headSize, std::uint32_t fileSize);
