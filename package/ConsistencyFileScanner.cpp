#include "package/ConsistencyFileScanner.h"

#include "RiRavLib/Exceptions.h"

#include <cryptopp/sha.h>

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

ConsistencyFileScanner::ConsistencyFileScanner(ConsistencyByteSource& file) : m_file(file) {}

bool ConsistencyFileScanner::Scan()
{
    if (!m_file.SeekTo(0))
        throw ConsistencyErr("ConsistencyFileScanner::Scan() - SetFilePointer() failed", m_file.LastError());

    const unsigned char* marker = ConsistencyMarker();
    CryptoPP::SHA1 sha;
    State state = Searching;
    std::uint32_t offset = 0;
    std::vector<unsigned char> buffer(kBlockSize);
    unsigned char* block = buffer.data();

    for (;;) {
        std::uint32_t size = 0;
        if (!m_file.Read(block, kBlockSize, size))
            throw ConsistencyErr("ConsistencyFileScanner::Scan() - ReadFile() failed (1)", m_file.LastError());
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
                    sha.Update(block + p, size - p);
                    offset += size - p;
                    p = size;
                    break;
                }
                sha.Update(block + p, q - p + kConsistencyMarkerSize);
                offset += q - p + kConsistencyMarkerSize;
                // Start the next block right behind the marker, so that what
                // follows it is seen whole.
                if (!m_file.SeekTo(offset))
                    throw ConsistencyErr("ConsistencyFileScanner::Scan() - SetFilePointer() failed (2)", m_file.LastError());
                if (!m_file.Read(block, kBlockSize, size))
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
                    sha.Update(block + p, 1);
                    std::memcpy(m_storedDigest, block + p + 1, kConsistencyDigestSize);
                    m_digestOffset = offset + 1;
                    p += 1 + kConsistencySlotSize;
                    offset += 1 + kConsistencySlotSize;
                    state = AfterDigest;
                } else if (remaining >= kConsistencyMarkerSize &&
                           std::memcmp(block + p, marker, kConsistencyMarkerSize) == 0) {
                    sha.Update(block + p, kConsistencyMarkerSize);
                    p += kConsistencyMarkerSize;
                    offset += kConsistencyMarkerSize;
                } else {
                    state = Searching;
                }
                break;
            }
            case AfterDigest:
                sha.Update(block + p, size - p);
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

bool ConsistencyFileScanner::DigestsMatch() const
{
    return std::memcmp(m_computedDigest, m_storedDigest, kConsistencyDigestSize) == 0;
}
