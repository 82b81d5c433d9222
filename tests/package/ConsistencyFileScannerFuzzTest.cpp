// Randomized robustness of the scanner's reading of PE headers, built with
// the sanitizers: damaged, truncated and hostile headers and certificate-table
// entries must never crash it or make it read outside the file, and whatever
// it leaves out must be what it reports.
#include "package/ConsistencyFileScanner.h"
#include "tests/package/SyntheticPe.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

namespace pe = synthetic_pe;
using Bytes = std::vector<unsigned char>;
// The scanner's read block size; the random files run up to three blocks past 0x400 bytes, so
// headers, stamp and table can fall in different blocks.
constexpr std::uint32_t kBlock = ConsistencyFileScanner::kBlockSize;

// Byte source over a borrowed vector that never fails; it only records whether any seek or read
// started beyond the end of the file.
class MemoryFile : public ConsistencyByteSource {
public:
    explicit MemoryFile(const Bytes& data) : m_bytes(data) {}
    bool SeekTo(std::uint32_t offset) override
    {
        // A seek exactly to the end is allowed; only an offset beyond it is flagged.
        pastEnd = pastEnd || offset > m_bytes.size();
        m_pos = offset;
        return true;
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        pastEnd = pastEnd || m_pos > m_bytes.size();
        // A read at or past the end returns 0 bytes rather than failing.
        const std::size_t left = m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0;
        bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, left));
        std::memcpy(buffer, m_bytes.data() + m_pos, bytesRead);
        m_pos += bytesRead;
        return true;
    }
    // Writing fails, since a scan must not write.
    bool Write(const void*, std::uint32_t) override { return false; }
    bool Size(std::uint32_t& size) override
    {
        size = static_cast<std::uint32_t>(m_bytes.size());
        return true;
    }
    unsigned long LastError() const override { return 0; }

    bool pastEnd = false;

private:
    // Held by reference, so the vector must outlive the MemoryFile; in the test `file` does.
    const Bytes& m_bytes;
    std::size_t m_pos = 0;
};

// Gives the exact value, a value within -8..+8 of it (wrapping to large values below zero), a
// small value under 0x200 that lands in the headers, or any 32-bit value, each with chance 1 in 4.
std::uint32_t Around(std::mt19937& rng, std::uint32_t value)
{
    switch (rng() % 4) {
    case 0:
        return value;
    case 1:
        return value + static_cast<std::uint32_t>(rng() % 17) - 8;
    case 2:
        return static_cast<std::uint32_t>(rng() % 0x200);
    default:
        return static_cast<std::uint32_t>(rng());
    }
}

// A synthetic PE file, stamped or not, signed or not, then damaged.
Bytes RandomFile(std::mt19937& rng)
{
    const std::uint16_t magic = rng() % 2 ? pe::kPe32 : pe::kPe32Plus;
    const std::size_t size = 0x400 + rng() % (3 * kBlock);
    // Three files in four get a stamp at 0x200 or later, placed so that the 289-byte stamp block
    // (two 128-byte marker copies, the flag and a 32-byte slot) fits before the end. The rest get
    // 0, the value the other tests use for an image without a stamp.
    const std::size_t stampAt = rng() % 4 ? 0x200 + rng() % (size - 0x200 - 289) : 0;
    Bytes f = pe::Image(size, stampAt, magic);
    // Half the files are signed, with a table of 1 to 3000 bytes.
    if (rng() % 2)
        f = pe::Signed(f, pe::CertTable(1 + rng() % 3000, rng() % 50), magic);
    const std::uint32_t fileSize = static_cast<std::uint32_t>(f.size());
    const std::uint32_t entry = pe::EntryAt(magic);

    // Each file gets one to three damages, drawn from the eight kinds below.
    for (int changes = 1 + rng() % 3; changes > 0; --changes) {
        switch (rng() % 8) {
        case 0:
            // Moves the header offset at 0x3C near the real PE header or near the end of the file.
            pe::Put32(f, 0x3C, Around(rng, rng() % 2 ? pe::kPeAt : fileSize));
            break;
        case 1:
            // Disturbs the optional-header size around the right size for the magic.
            pe::Put16(f, pe::kPeAt + 20, Around(rng, pe::OptionalSize(magic)) & 0xFFFF);
            break;
        case 2:
            // Usually writes one of the two valid magics, which may be the wrong one for the file,
            // and otherwise any 16-bit value.
            pe::Put16(f, pe::kOptionalAt, rng() % 3 ? (rng() % 2 ? pe::kPe32 : pe::kPe32Plus) : rng() & 0xFFFF);
            break;
        case 3:
            // Sets the directory count near 5, since the certificate entry is the fifth directory.
            pe::Put32(f, pe::kOptionalAt + (magic == pe::kPe32Plus ? 108 : 92), Around(rng, 5));
            break;
        case 4:
            pe::Put32(f, entry, Around(rng, pe::Get32(f, entry)));
            break;
        case 5:
            // The table size is disturbed around the distance from its offset to the end, where a
            // correct table ends.
            pe::Put32(f, entry + 4, Around(rng, fileSize - pe::Get32(f, entry)));
            break;
        case 6:
            // Truncates anywhere; a file below 0x200 bytes is returned at once, because later byte
            // flips index up to 0x1FF.
            f.resize(rng() % (f.size() + 1));
            if (f.size() < 0x200)
                return f;
            break;
        default:
            // Flips a byte in the first 0x200 bytes, where the DOS and PE headers live.
            f[rng() % 0x200] = static_cast<unsigned char>(rng());
            break;
        }
    }
    return f;
}

TEST(ConsistencyFileScannerFuzz, DamagedHeadersNeverReadOutsideTheFileAndLeaveOutWhatTheyReport)
{
    // A fixed seed makes every run the same, so a failure is found again by its case number.
    std::mt19937 rng(20261212);
    int signedFound = 0;
    for (int i = 0; i < 3000; ++i) {
        const Bytes file = RandomFile(rng);
        MemoryFile source(file);
        ConsistencyFileScanner scanner(source);
        const bool found = scanner.Scan();
        // ASSERT stops at the first file that was read outside its bytes.
        ASSERT_FALSE(source.pastEnd) << "case " << i;

        const std::vector<ConsistencyRegion>& leftOut = scanner.LeftOut();
        std::uint64_t previousEnd = 0;
        // The left-out regions must be sorted, must not overlap, and must end inside the file.
        for (const ConsistencyRegion& r : leftOut) {
            ASSERT_GE(r.offset, previousEnd) << "case " << i << ": regions overlap or are out of order";
            previousEnd = std::uint64_t{r.offset} + r.size;
            ASSERT_LE(previousEnd, file.size()) << "case " << i;
        }
        const ConsistencyCertTable table = scanner.CertTable();
        // A misplaced table counts as damage, so no stamp may be reported.
        if (table == ConsistencyCertTable::Misplaced)
            ASSERT_FALSE(found) << "case " << i;
        // A table at the end must be the last region and must reach exactly to the end of the
        // file.
        if (table == ConsistencyCertTable::AtEnd)
            ASSERT_EQ(previousEnd, file.size()) << "case " << i;
        if (!found)
            continue;
        signedFound += table == ConsistencyCertTable::AtEnd;

        // The digest, worked out from what the scanner reports alone.
        const std::size_t end = table == ConsistencyCertTable::AtEnd ? leftOut.back().offset : file.size();
        const std::size_t slot = scanner.DigestOffset();
        // The slot must lie wholly before the table.
        ASSERT_LE(slot + kConsistencySlotSize, end) << "case " << i;
        std::vector<bool> skip(file.size(), false);
        // The slot and every left-out region are skipped, and the SHA-1 of the remaining bytes in
        // order must equal the scanner's digest, computed here without it.
        std::fill(skip.begin() + slot, skip.begin() + slot + kConsistencySlotSize, true);
        for (const ConsistencyRegion& r : leftOut)
            std::fill(skip.begin() + r.offset, skip.begin() + r.offset + r.size, true);
        Bytes hashed;
        for (std::size_t b = 0; b < end; ++b) {
            if (!skip[b])
                hashed.push_back(file[b]);
        }
        unsigned char digest[kConsistencyDigestSize];
        CryptoPP::SHA1 sha;
        sha.Update(hashed.data(), hashed.size());
        sha.Final(digest);
        ASSERT_EQ(0, std::memcmp(digest, scanner.ComputedDigest(), sizeof digest)) << "case " << i;
    }
    // The mutations must leave enough intact signed files to test the digest.
    EXPECT_GT(signedFound, 100);
}

}  // namespace
