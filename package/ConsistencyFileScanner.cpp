#include "package/ConsistencyFileScanner.h"

#include "RiRavLib/Exceptions.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <cstring>
#include <vector>

#define CONSISTENCY_K1 0x5e, 0x5b, 0xc5, 0xb4, 0x8f, 0x8e, 0x4e, 0x7f, 0xbc, 0xe5, 0x65, 0xf4, 0xf6, 0x34, 0xe3, 0xf4
#define CONSISTENCY_K2 0xca, 0x82, 0xe1, 0xb6, 0x6b, 0x90, 0x41, 0x89, 0xbb, 0xf7, 0x1d, 0x67, 0x10, 0xa8, 0xb6, 0x76
#define CONSISTENCY_K3 0xfb, 0x5d, 0x20, 0x55, 0xcd, 0x3e, 0x3a, 0x4b, 0x23, 0x7f, 0xb3, 0x81, 0x88, 0x37, 0xf7, 0x60
#define CONSISTENCY_K4 0x41, 0x53, 0x33, 0xde, 0x18, 0x94, 0x45, 0xc4, 0x8a, 0x22, 0xbd, 0xe9, 0x93, 0x1b, 0xf8, 0xb6
#define CONSISTENCY_MARKER                                                                                   \
    {CONSISTENCY_K1, CONSISTENCY_K1, CONSISTENCY_K2, CONSISTENCY_K3, CONSISTENCY_K2, CONSISTENCY_K3, CONSISTENCY_K4, \
     CONSISTENCY_K4}

// One object, so that the linker keeps or drops it as a whole: the stamping
// tool must find both marker copies, the 0xFF and the slot next to each other
// in the executable. It is reached only through ConsistencyMarker(), which
// every scan uses, so the block lives in every program that can check itself.
// The digest bytes start as zeros; the stamping tool overwrites them.
extern const ConsistencyStampBlock g_consistencyStamp;
__attribute__((used, aligned(16))) const ConsistencyStampBlock g_consistencyStamp = {
    CONSISTENCY_MARKER,
    CONSISTENCY_MARKER,
    kConsistencyDigestFlag,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

const unsigned char* ConsistencyMarker()
{
    const ConsistencyStampBlock* block = &g_consistencyStamp;
    // The optimiser must not see through this pointer: otherwise it may
    // compare against immediates and leave the rest of the block unreferenced.
    __asm__("" : "+r"(block));
    return block->marker;
}

namespace {

// Hashes `size` bytes that start at file offset `offset`, except those that
// fall into one of the left-out regions (sorted, disjoint).
void HashOutside(CryptoPP::SHA1& sha, const std::vector<ConsistencyRegion>& leftOut, std::uint32_t offset,
                 const unsigned char* data, std::uint32_t size)
{
    const std::uint64_t end = std::uint64_t{offset} + size;
    std::uint64_t at = offset;
    for (const ConsistencyRegion& r : leftOut) {
        const std::uint64_t regionEnd = std::uint64_t{r.offset} + r.size;
        if (r.offset >= end || regionEnd <= at)
            continue;
        if (r.offset > at)
            sha.Update(data + (at - offset), static_cast<std::size_t>(r.offset - at));
        at = std::min(end, regionEnd);
    }
    if (end > at)
        sha.Update(data + (at - offset), static_cast<std::size_t>(end - at));
}

}  // namespace

ConsistencyFileScanner::ConsistencyFileScanner(ConsistencyByteSource& file) : m_file(file) {}

// Reads the next block, but never into the certificate table.
bool ConsistencyFileScanner::ReadBlock(unsigned char* block, std::uint32_t& size)
{
    size = 0;
    if (m_position >= m_layout.hashedEnd)
        return true;
    const std::uint32_t wanted = std::min(kBlockSize, m_layout.hashedEnd - m_position);
    if (!m_file.Read(block, wanted, size))
        return false;
    size = std::min(size, wanted);
    m_position += size;
    return true;
}

bool ConsistencyFileScanner::Scan()
{
    m_layout = PeSigningLayout{};
    m_digestOffset = 0;
    std::memset(m_storedDigest, 0, sizeof m_storedDigest);
    std::memset(m_computedDigest, 0, sizeof m_computedDigest);

    std::uint32_t fileSize = 0;
    if (!m_file.Size(fileSize))
        throw ConsistencyErr("ConsistencyFileScanner::Scan() - GetFileSize() failed", m_file.LastError());
    m_layout.hashedEnd = fileSize;
    if (!m_file.SeekTo(0))
        throw ConsistencyErr("ConsistencyFileScanner::Scan() - SetFilePointer() failed", m_file.LastError());
    m_position = 0;

    const unsigned char* marker = ConsistencyMarker();
    CryptoPP::SHA1 sha;
    State state = Searching;
    std::uint32_t offset = 0;
    std::vector<unsigned char> buffer(kBlockSize);
    unsigned char* block = buffer.data();
    bool firstBlock = true;

    for (;;) {
        std::uint32_t size = 0;
        if (!ReadBlock(block, size))
            throw ConsistencyErr("ConsistencyFileScanner::Scan() - ReadFile() failed (1)", m_file.LastError());
        if (firstBlock) {
            firstBlock = false;
            m_layout = ReadPeSigningLayout(block, size, fileSize);
            if (m_layout.certTable == ConsistencyCertTable::Misplaced)
                return false;
            size = std::min(size, m_layout.hashedEnd);
        }
        if (size == 0)
            break;

        std::uint32_t p = 0;
        while (p < size) {
            switch (state) {
            case Searching: {
                // Every byte before a whole marker copy is ordinary data; a
                // copy cut by the end of the block is never recognised here.
                std::uint32_t q = p;
                bool found = false;
                while (size - q >= kConsistencyMarkerSize) {
                    const void* hit = std::memchr(block + q, marker[0], size - q - kConsistencyMarkerSize + 1);
                    if (!hit)
                        break;
                    q = static_cast<std::uint32_t>(static_cast<const unsigned char*>(hit) - block);
                    if (std::memcmp(block + q, marker, kConsistencyMarkerSize) == 0) {
                        found = true;
                        break;
                    }
                    ++q;
                }
                if (!found) {
                    HashOutside(sha, m_layout.leftOut, offset, block + p, size - p);
                    offset += size - p;
                    p = size;
                    break;
                }
                HashOutside(sha, m_layout.leftOut, offset, block + p, q - p + kConsistencyMarkerSize);
                offset += q - p + kConsistencyMarkerSize;
                // Start the next block right behind the marker, so that what
                // follows it is seen whole.
                if (!m_file.SeekTo(offset))
                    throw ConsistencyErr("ConsistencyFileScanner::Scan() - SetFilePointer() failed (2)", m_file.LastError());
                m_position = offset;
                if (!ReadBlock(block, size))
                    throw ConsistencyErr("ConsistencyFileScanner::Scan() - ReadFile() failed (2)", m_file.LastError());
                p = 0;
                state = AfterMarker;
                break;
            }
            case AfterMarker: {
                const std::uint32_t remaining = size - p;
                if (remaining < 1 + kConsistencySlotSize) {
                    state = Searching;
                } else if (block[p] == kConsistencyDigestFlag) {
                    HashOutside(sha, m_layout.leftOut, offset, block + p, 1);
                    std::memcpy(m_storedDigest, block + p + 1, kConsistencyDigestSize);
                    m_digestOffset = offset + 1;
                    p += 1 + kConsistencySlotSize;
                    offset += 1 + kConsistencySlotSize;
                    state = AfterDigest;
                } else if (remaining >= kConsistencyMarkerSize &&
                           std::memcmp(block + p, marker, kConsistencyMarkerSize) == 0) {
                    HashOutside(sha, m_layout.leftOut, offset, block + p, kConsistencyMarkerSize);
                    p += kConsistencyMarkerSize;
                    offset += kConsistencyMarkerSize;
                } else {
                    state = Searching;
                }
                break;
            }
            case AfterDigest:
                HashOutside(sha, m_layout.leftOut, offset, block + p, size - p);
                offset += size - p;
                p = size;
                break;
            default:
                throw ConsistencyErr("ConsistencyFileScanner::Scan() - Unexpected state", 0);
            }
        }
    }

    sha.Final(m_computedDigest);
    return state == AfterDigest;
}

void ConsistencyFileScanner::Apply()
{
    if (!m_file.SeekTo(m_digestOffset))
        throw ConsistencyErr("ConsistencyFileScanner::Apply() - SetFilePointer() failed", m_file.LastError());
    if (!m_file.Write(m_computedDigest, kConsistencyDigestSize))
        throw ConsistencyErr("ConsistencyFileScanner::Apply() - WriteFile() failed", m_file.LastError());
}

void ConsistencyFileScanner::Stamp()
{
    if (!Scan()) {
        if (m_layout.certTable == ConsistencyCertTable::Misplaced)
            throw ConsistencyErr("The certificate table entry of the file does not point at the end of the file", 0);
        throw ConsistencyErr("A consistency marker could not be found in the file", 0);
    }
    // The scan reads the PE headers to decide what it leaves out: a digest
    // written into them would change that decision, and the stamped file
    // would fail its own check. No linker puts data there.
    if (m_digestOffset < std::uint64_t{m_layout.headers.offset} + m_layout.headers.size &&
        m_layout.headers.offset < std::uint64_t{m_digestOffset} + kConsistencyDigestSize)
        throw ConsistencyErr("The digest slot of the file lies inside its PE headers", 0);
    if (m_layout.certTable == ConsistencyCertTable::AtEnd) {
        // The slot is covered by the signature: a signed file may only be
        // stamped again when that changes nothing.
        if (DigestsMatch())
            return;
        throw ConsistencyErr("The file is signed already; stamp it before signing", 0);
    }
    // A signer pads a PE file with zeros to a multiple of 8 bytes before it
    // appends the table, and those zeros are no part of the table: had they
    // not been hashed here, every signed copy would fail its check. Padding
    // beyond the last section is never loaded.
    if (!m_layout.leftOut.empty() && m_layout.hashedEnd % 8 != 0) {
        static const unsigned char zeros[8] = {};
        if (!m_file.SeekTo(m_layout.hashedEnd))
            throw ConsistencyErr("ConsistencyFileScanner::Stamp() - SetFilePointer() failed", m_file.LastError());
        if (!m_file.Write(zeros, 8 - m_layout.hashedEnd % 8))
            throw ConsistencyErr("ConsistencyFileScanner::Stamp() - WriteFile() failed", m_file.LastError());
        if (!Scan())
            throw ConsistencyErr("A consistency marker could not be found in the file", 0);
    }
    Apply();
}

bool ConsistencyFileScanner::DigestsMatch() const
{
    return std::memcmp(m_computedDigest, m_storedDigest, kConsistencyDigestSize) == 0;
}
