// The scanner shared by the installer's self-check and the stamping tool.
//
// A finished executable carries, somewhere in its data, one or more copies of
// a 128-byte consistency marker, one byte 0xFF and a 32-byte digest slot (20
// bytes of SHA-1, 12 bytes nobody reads). The digest covers every byte of the
// file except the slot and, in a PE file, what an Authenticode signature
// leaves out of its own hash: the optional header's checksum field, the
// certificate-table entry of the data directory and the certificate table
// itself, which must lie at the end of the file. Signing the stamped file
// therefore leaves its digest valid, and a signature can be replaced at will.
// `Scan` walks the file once, in 16 KiB blocks, hashing as it goes and
// locating the slot; the stamping tool then calls `Apply`, the installer
// compares the digests.
//
// The scanner is pure logic over a `ConsistencyByteSource`; only the file
// access differs between the installer (a Win32 handle) and the host tool.
// What it leaves out of a PE file is read from the first block by
// ReadPeSigningLayout (package/PeSigningLayout.h); the scanner itself is the
// read-and-hash loop. Failures throw ConsistencyErr (RiRavLib/Exceptions.h).
#pragma once

#include "package/PeSigningLayout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Random-access file the scanner reads (and `Apply` writes). Not owned by the
// scanner. Each call reports success; LastError gives the system's error code
// of the last failed call.
class ConsistencyByteSource {
public:
    virtual ~ConsistencyByteSource() = default;
    virtual bool SeekTo(std::uint32_t offset) = 0;
    // Reads up to `size` bytes at the current position; 0 bytes read with
    // success means the end of the file.
    virtual bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) = 0;
    virtual bool Write(const void* data, std::uint32_t size) = 0;
    // The length of the file in bytes.
    virtual bool Size(std::uint32_t& size) = 0;
    virtual unsigned long LastError() const = 0;
};

constexpr std::size_t kConsistencyMarkerSize = 128;
constexpr std::size_t kConsistencyDigestSize = 20;
constexpr std::size_t kConsistencySlotSize = 32;
constexpr unsigned char kConsistencyDigestFlag = 0xFF;

// The block that makes an executable stampable: the marker (whose bytes are
// also the pattern the scanner looks for), a second copy of it, the 0xFF and
// the slot. Two copies, because a copy that straddles two read blocks is not
// recognised; of two adjacent copies at least one lies whole in a block.
struct ConsistencyStampBlock {
    unsigned char marker[kConsistencyMarkerSize];
    unsigned char markerCopy[kConsistencyMarkerSize];
    unsigned char digestFlag;
    unsigned char slot[kConsistencySlotSize];
};
static_assert(sizeof(ConsistencyStampBlock) == 2 * 128 + 1 + 32, "the stamp block must have no padding");

// The 128 marker bytes. Every program that links the scanner carries the
// whole stamp block through this reference.
const unsigned char* ConsistencyMarker();

class ConsistencyFileScanner {
public:
    explicit ConsistencyFileScanner(ConsistencyByteSource& file);

    // Reads the whole file from offset 0, computes the digest and looks for
    // the stamped structure; true when it was found. The certificate table
    // is neither hashed nor searched. False without reading further when the
    // certificate-table entry is misplaced.
    bool Scan();

    // Writes the computed digest into the slot that `Scan` found. Since the
    // slot is not hashed, the digest stays valid after the write.
    void Apply();

    // The stamping tool's use: `Scan`, then `Apply`. Refuses (ConsistencyErr,
    // file unchanged) a file without the stamped structure, one whose
    // certificate-table entry is misplaced, one whose slot lies inside its PE
    // headers, and a signed file whose slot would change, since that would
    // break its signature. An unsigned PE file is first padded with zeros to
    // a multiple of 8 bytes, as a signer would pad it, so that signing adds
    // nothing but the table.
    void Stamp();

    bool DigestsMatch() const;

    std::uint32_t DigestOffset() const { return m_digestOffset; }
    const unsigned char* ComputedDigest() const { return m_computedDigest; }
    const unsigned char* StoredDigest() const { return m_storedDigest; }

    // What `Scan` left out besides the slot, in file order: the checksum
    // field (4 bytes) and the certificate-table entry (8 bytes) of a PE file
    // and its certificate table. Empty for a file that is no PE file.
    const std::vector<ConsistencyRegion>& LeftOut() const { return m_layout.leftOut; }
    ConsistencyCertTable CertTable() const { return m_layout.certTable; }

    static constexpr std::uint32_t kBlockSize = 16384;

private:
    enum State { Searching, AfterMarker, AfterDigest };

    bool ReadBlock(unsigned char* block, std::uint32_t& size);

    ConsistencyByteSource& m_file;
    std::uint32_t m_digestOffset = 0;
    unsigned char m_computedDigest[kConsistencyDigestSize] = {};
    unsigned char m_storedDigest[kConsistencyDigestSize] = {};
    // What the scan leaves out, and where its hashing ends; until the first
    // block is read, nothing and the end of the file.
    PeSigningLayout m_layout;
    std::uint32_t m_position = 0;
};
