/*
 * Tests ConsistencyFileScanner. It reads a file in blocks of kBlockSize and looks for a 128-byte
 * marker, one or more copies, followed by 0xFF and a 32-byte slot. It hashes the file with SHA-1,
 * leaving out the slot and the bytes a PE signer changes, and stores the first 20 bytes of that
 * digest in the slot. MemoryFile stands in for the file and can fail chosen seeks, reads, the size
 * query or writes. The expected digests are computed directly with Crypto++. Each test calls Scan
 * before reading results or calling Apply; ApplyFileConsistencyDigest and VerifyFileConsistency
 * run on temporary host files.
 */
#include "package/ConsistencyFileScanner.h"
#include "package/ModuleConsistency.h"
#include "tests/package/HostTempFile.h"
#include "tests/package/SyntheticPe.h"
#include "RiRavLib/Exceptions.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

// Readable failures for region lists; found by lookup from GoogleTest's
// printers only in the type's own (global) namespace.
std::ostream& operator<<(std::ostream& os, const ConsistencyRegion& r)
{
    return os << "{" << r.offset << ", " << r.size << "}";
}

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::uint32_t kBlock = ConsistencyFileScanner::kBlockSize;

// A file in memory; it can be told to fail the n-th seek or read (counted
// from 0) or every write.
struct Faults {
    // -1 means that kind of call never fails; otherwise the call with that index fails, counted
    // from 0. `write` and `size` fail every write or size query.
    int seek = -1;
    int read = -1;
    bool write = false;
    bool size = false;
};

class MemoryFile : public ConsistencyByteSource {
public:
    // The bytes are taken by value so that Write can change and grow them; tests read the result
    // back from `bytes`.
    explicit MemoryFile(Bytes data, Faults faults = {}) : bytes(std::move(data)), m_faults(faults) {}

    bool SeekTo(std::uint32_t offset) override
    {
        // The counter advances on every call, so only the n-th call fails and later ones succeed
        // again.
        if (m_seeks++ == m_faults.seek)
            return false;
        pastEnd = pastEnd || offset > bytes.size();
        m_pos = offset;
        return true;
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        if (m_reads++ == m_faults.read)
            return false;
        pastEnd = pastEnd || m_pos > bytes.size();
        std::size_t left = m_pos < bytes.size() ? bytes.size() - m_pos : 0;
        bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, left));
        std::memcpy(buffer, bytes.data() + m_pos, bytesRead);
        m_pos += bytesRead;
        // Lets a test prove that the certificate table was never read.
        readEnd = std::max(readEnd, m_pos);
        return true;
    }
    bool Size(std::uint32_t& size) override
    {
        if (m_faults.size)
            return false;
        size = static_cast<std::uint32_t>(bytes.size());
        return true;
    }
    bool Write(const void* data, std::uint32_t size) override
    {
        if (m_faults.write)
            return false;
        // A write past the end grows the file, as the padding of an unaligned PE file needs.
        if (bytes.size() < m_pos + size)
            bytes.resize(m_pos + size);
        std::memcpy(bytes.data() + m_pos, data, size);
        m_pos += size;
        return true;
    }
    // A fixed, recognisable code; tests check that it reaches ConsistencyErr::ErrorCode for I/O
    // failures.
    unsigned long LastError() const override { return 1234; }

    Bytes bytes;
    std::size_t readEnd = 0;  // the furthest byte ever read, plus one
    bool pastEnd = false;     // a seek or read beyond the end of the file

private:
    Faults m_faults;
    std::size_t m_pos = 0;
    int m_seeks = 0;
    int m_reads = 0;
};

// The marker as the file format documents it, written out independently of
// the code under test.
Bytes DocumentedMarker()
{
    const unsigned char k1[] = {0x5e, 0x5b, 0xc5, 0xb4, 0x8f, 0x8e, 0x4e, 0x7f,
                                0xbc, 0xe5, 0x65, 0xf4, 0xf6, 0x34, 0xe3, 0xf4};
    const unsigned char k2[] = {0xca, 0x82, 0xe1, 0xb6, 0x6b, 0x90, 0x41, 0x89,
                                0xbb, 0xf7, 0x1d, 0x67, 0x10, 0xa8, 0xb6, 0x76};
    const unsigned char k3[] = {0xfb, 0x5d, 0x20, 0x55, 0xcd, 0x3e, 0x3a, 0x4b,
                                0x23, 0x7f, 0xb3, 0x81, 0x88, 0x37, 0xf7, 0x60};
    const unsigned char k4[] = {0x41, 0x53, 0x33, 0xde, 0x18, 0x94, 0x45, 0xc4,
                                0x8a, 0x22, 0xbd, 0xe9, 0x93, 0x1b, 0xf8, 0xb6};
    Bytes m;
    // Eight 16-byte pieces, in the order k1 k1 k2 k3 k2 k3 k4 k4, make the 128-byte marker.
    for (const unsigned char* k : {k1, k1, k2, k3, k2, k3, k4, k4})
        m.insert(m.end(), k, k + 16);
    return m;
}

const Bytes kMarker = DocumentedMarker();

// Filler that never contains 0xFF or the marker's first byte, so the scanner
// only finds what a case puts there on purpose.
Bytes Filler(std::size_t n, unsigned seed = 1)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(1 + (i * 31 + seed) % 90);
    return b;
}

void Append(Bytes& to, const Bytes& what) { to.insert(to.end(), what.begin(), what.end()); }

// The installer's own layout: marker, second copy, 0xFF, 20 digest bytes, 12 x 0xFF.
Bytes StampBlock()
{
    Bytes b = kMarker;
    Append(b, kMarker);
    b.push_back(0xFF);
    b.insert(b.end(), 20, 0x00);
    b.insert(b.end(), 12, 0xFF);
    return b;
}

// A file with the stamp block at `at`, `total` bytes long.
Bytes FileWithStampAt(std::size_t at, std::size_t total)
{
    // `total` must be at least `at` + 289, or the size of the trailing filler wraps around.
    Bytes f = Filler(at);
    Append(f, StampBlock());
    Append(f, Filler(total - f.size(), 7));
    return f;
}

// SHA-1 of the file without its 32 slot bytes, computed without the scanner.
Bytes DigestWithoutSlot(const Bytes& file, std::size_t slot)
{
    // All 32 slot bytes are skipped, although only 20 of them hold the digest.
    CryptoPP::SHA1 sha;
    sha.Update(file.data(), slot);
    sha.Update(file.data() + slot + 32, file.size() - slot - 32);
    Bytes d(20);
    sha.Final(d.data());
    return d;
}

// Scans and applies to a copy in memory and returns the stamped bytes. EXPECT rather than ASSERT
// lets the function still return when no stamp is found.
Bytes Stamp(Bytes file)
{
    MemoryFile f(std::move(file));
    ConsistencyFileScanner scanner(f);
    EXPECT_TRUE(scanner.Scan());
    scanner.Apply();
    return f.bytes;
}

struct ScanResult {
    bool found;
    bool matches;
    std::uint32_t digestOffset;
    Bytes computed;
};

// `computed` always takes the 20 digest bytes, found or not; the test decides which fields matter.
ScanResult ScanBytes(const Bytes& file)
{
    MemoryFile f(file);
    ConsistencyFileScanner scanner(f);
    ScanResult r;
    r.found = scanner.Scan();
    r.matches = scanner.DigestsMatch();
    r.digestOffset = scanner.DigestOffset();
    r.computed.assign(scanner.ComputedDigest(), scanner.ComputedDigest() + 20);
    return r;
}

TEST(ConsistencyStampBlock, ProgramCarriesMarkerCopyFlagAndSlotContiguously)
{
    // The program's own stamp block: two marker copies, the flag, then 12 bytes of 0xFF after the
    // 20 digest bytes. The digest bytes themselves are not checked, since stamping changes them.
    const unsigned char* m = ConsistencyMarker();
    EXPECT_EQ(Bytes(m, m + 128), kMarker);
    EXPECT_EQ(Bytes(m + 128, m + 256), kMarker);
    EXPECT_EQ(m[256], 0xFF);
    EXPECT_EQ(Bytes(m + 257 + 20, m + 257 + 32), Bytes(12, 0xFF));
}

// Where the installer's stamp block may land relative to the 16 KiB blocks.
struct Placement {
    const char* name;
    std::size_t at;
    std::size_t total;
};

std::ostream& operator<<(std::ostream& os, const Placement& c) { return os << c.name; }

class StampPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(StampPlacement, StampedFileVerifiesWithDigestOverAllButTheSlot)
{
    const Placement& c = GetParam();
    Bytes stamped = Stamp(FileWithStampAt(c.at, c.total));
    // The slot follows the two marker copies and the flag: `at` + 128 + 128 + 1.
    const std::size_t slot = c.at + 257;

    ScanResult r = ScanBytes(stamped);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.matches);
    EXPECT_EQ(r.digestOffset, slot);
    EXPECT_EQ(r.computed, DigestWithoutSlot(stamped, slot));
    // The stored digest equals the computed one.
    EXPECT_EQ(Bytes(stamped.begin() + slot, stamped.begin() + slot + 20), r.computed);
    // Nothing but the 20 digest bytes was written.
    Bytes original = FileWithStampAt(c.at, c.total);
    // Only the 20 digest bytes may differ: putting them into a fresh copy must give the stamped
    // file exactly.
    std::copy(r.computed.begin(), r.computed.end(), original.begin() + slot);
    EXPECT_EQ(stamped, original);
}

// Where the block crosses a block edge, one piece lies in each block. At kBlock - 60 the first
// copy has 60 bytes in block 0. At kBlock - 190 the second copy starts at kBlock - 62. At kBlock -
// 270 the slot starts at kBlock - 13. At kBlock - 257 the flag is the block's last byte.
// SlotEndsTheFile leaves nothing after the slot.
INSTANTIATE_TEST_SUITE_P(
    Scanner, StampPlacement,
    ::testing::Values(Placement{"AtStart", 0, 1000}, Placement{"MidFirstBlock", 5000, 40000},
                      Placement{"FirstCopyStraddlesBlocks", kBlock - 60, 3 * kBlock},
                      Placement{"SecondCopyStraddlesBlocks", kBlock - 190, 3 * kBlock},
                      Placement{"SlotStraddlesBlocks", kBlock - 270, 3 * kBlock},
                      Placement{"FlagIsLastByteOfBlock", kBlock - 257, 2 * kBlock},
                      Placement{"SlotEndsTheFile", 3 * kBlock + 11, 3 * kBlock + 11 + 289},
                      Placement{"LaterBlock", 5 * kBlock + 3, 7 * kBlock + 5}),
    [](const ::testing::TestParamInfo<Placement>& i) { return i.param.name; });

struct Damage {
    const char* name;
    // SIZE_MAX stands for the last byte of the file and is resolved in the test.
    std::size_t offset;  // relative to the file; the stamp block starts at 1000
    bool stillVerifies;
};

std::ostream& operator<<(std::ostream& os, const Damage& c) { return os << c.name; }

class StampDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(StampDamage, FlippedByteFailsUnlessItIsUnread)
{
    const Damage& c = GetParam();
    Bytes file = Stamp(FileWithStampAt(1000, 50000));
    std::size_t offset = c.offset == SIZE_MAX ? file.size() - 1 : c.offset;
    // Flips the lowest bit of one byte.
    file[offset] ^= 0x01;

    ScanResult r = ScanBytes(file);
    EXPECT_EQ(r.found && r.matches, c.stillVerifies);
}

// Slot bytes 20..31 are neither hashed nor compared, so changing them still verifies. The byte
// right after the slot (1000 + 289) is hashed.
INSTANTIATE_TEST_SUITE_P(
    Scanner, StampDamage,
    ::testing::Values(Damage{"FirstByte", 0, false}, Damage{"FirstMarkerCopy", 1000 + 5, false},
                      Damage{"SecondMarkerCopy", 1000 + 128 + 77, false}, Damage{"DigestFlag", 1000 + 256, false},
                      Damage{"StoredDigest", 1000 + 257 + 3, false}, Damage{"ByteAfterSlot", 1000 + 289, false},
                      Damage{"LastByte", SIZE_MAX, false}, Damage{"FirstUnreadSlotByte", 1000 + 257 + 20, true},
                      Damage{"LastUnreadSlotByte", 1000 + 257 + 31, true}),
    [](const ::testing::TestParamInfo<Damage>& i) { return i.param.name; });

// A single marker copy split across two blocks is not recognised. In FirstCopyStraddlesBlocks
// above the stamp is still found, because its second copy lies whole in the next block.
TEST(ConsistencyFileScanner, SingleMarkerStraddlingTwoBlocksIsNotRecognised)
{
    Bytes file = Filler(kBlock - 64);
    Append(file, kMarker);
    file.push_back(0xFF);
    Append(file, Filler(32, 3));
    Append(file, Filler(1000, 4));
    EXPECT_FALSE(ScanBytes(file).found);

    // The same structure wholly inside the first block is found.
    Bytes inside = Filler(kBlock - 200);
    Append(inside, kMarker);
    inside.push_back(0xFF);
    Append(inside, Filler(32, 3));
    Append(inside, Filler(1000, 4));
    EXPECT_TRUE(ScanBytes(inside).found);
}

TEST(ConsistencyFileScanner, NeedsThe0xFFAndWholeSlotBeforeTheEndOfTheFile)
{
    // After the marker at least 33 bytes must remain: the 0xFF and the slot.
    for (std::size_t behind : {0u, 1u, 20u, 32u, 33u, 40u}) {
        // `behind` counts the flag and the filler after it: 33 bytes is the flag plus all 32 slot
        // bytes, while 32 leaves the slot one byte short.
        Bytes file = Filler(300);
        Append(file, kMarker);
        if (behind > 0) {
            file.push_back(0xFF);
            Append(file, Filler(behind - 1, 5));
        }
        EXPECT_EQ(ScanBytes(file).found, behind >= 33) << behind << " bytes behind the marker";
    }
}

TEST(ConsistencyFileScanner, MarkerFollowedByOrdinaryByteIsHashedAndSearchGoesOn)
{
    Bytes file = Filler(100);
    Append(file, kMarker);
    // A byte other than 0xFF after the marker does not make a stamp; those marker bytes stay
    // hashed.
    file.push_back('x');
    Append(file, Filler(2000, 2));
    const std::size_t second = file.size();
    Append(file, kMarker);
    file.push_back(0xFF);
    Append(file, Filler(32, 3));
    Append(file, Filler(500, 4));

    ScanResult r = ScanBytes(file);
    ASSERT_TRUE(r.found);
    // The slot follows the second marker: its offset + 128 + 1.
    EXPECT_EQ(r.digestOffset, second + 129);
    EXPECT_EQ(r.computed, DigestWithoutSlot(file, second + 129));
}

TEST(ConsistencyFileScanner, SeveralConsecutiveMarkerCopiesLeadToOneSlot)
{
    Bytes file = Filler(700);
    for (int i = 0; i < 4; ++i)
        Append(file, kMarker);
    file.push_back(0xFF);
    Append(file, Filler(32, 3));
    Append(file, Filler(300, 4));

    ScanResult r = ScanBytes(file);
    ASSERT_TRUE(r.found);
    // The slot follows the last of the four copies: 700 + 512 + 1 = 1213.
    EXPECT_EQ(r.digestOffset, 700u + 4 * 128 + 1);
    EXPECT_EQ(r.computed, DigestWithoutSlot(file, r.digestOffset));
}

TEST(ConsistencyFileScanner, OnlyTheFirstStampedStructureIsUsed)
{
    Bytes file = FileWithStampAt(200, 5000);
    Append(file, StampBlock());
    Append(file, Filler(100));
    ScanResult r = ScanBytes(file);
    ASSERT_TRUE(r.found);
    // The later block at 5000 is ignored; the slot is the first one, at 200 + 257 = 457.
    EXPECT_EQ(r.digestOffset, 200u + 257);
}

TEST(ConsistencyFileScanner, FilesWithoutStampedStructureAreNotFound)
{
    // Covers an empty file, a file of filler only, and a 127-byte marker prefix followed by 0xFF.
    EXPECT_FALSE(ScanBytes(Bytes()).found);
    EXPECT_FALSE(ScanBytes(Filler(3 * kBlock)).found);
    Bytes partial = Filler(1000);
    Append(partial, Bytes(kMarker.begin(), kMarker.begin() + 127));
    partial.push_back(0xFF);
    Append(partial, Filler(100));
    EXPECT_FALSE(ScanBytes(partial).found);
}

struct IoFailure {
    const char* name;
    Faults faults;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const IoFailure& c) { return os << c.name; }

class ScannerIoFailure : public ::testing::TestWithParam<IoFailure> {};

TEST_P(ScannerIoFailure, RaisesConsistencyErrWithTextAndCode)
{
    const IoFailure& c = GetParam();
    MemoryFile file(FileWithStampAt(1000, 40000), c.faults);
    ConsistencyFileScanner scanner(file);
    try {
        if (scanner.Scan())
            scanner.Apply();
        FAIL() << "no exception";
    } catch (const ConsistencyErr& e) {
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.ErrorCode(), 1234u);
    }
}

// Faults fields are seek, read, write, size. The (1) and (2) suffixes tell an ordinary block read
// from the read behind a marker. With this file Scan makes two seeks, so seek index 2 is the first
// one in Apply. Writes happen only in Apply.
INSTANTIATE_TEST_SUITE_P(
    Scanner, ScannerIoFailure,
    ::testing::Values(
        IoFailure{"SizeQuery", {-1, -1, false, true}, "ConsistencyFileScanner::Scan() - GetFileSize() failed"},
        IoFailure{"FirstSeek", {0, -1, false}, "ConsistencyFileScanner::Scan() - SetFilePointer() failed"},
        IoFailure{"FirstRead", {-1, 0, false}, "ConsistencyFileScanner::Scan() - ReadFile() failed (1)"},
        // The stamp block lies in the first block: the second read is the
        // one behind the marker, the third the next ordinary block.
        IoFailure{"SeekAfterMarker", {1, -1, false}, "ConsistencyFileScanner::Scan() - SetFilePointer() failed (2)"},
        IoFailure{"ReadAfterMarker", {-1, 1, false}, "ConsistencyFileScanner::Scan() - ReadFile() failed (2)"},
        IoFailure{"LaterBlockRead", {-1, 2, false}, "ConsistencyFileScanner::Scan() - ReadFile() failed (1)"},
        IoFailure{"ApplySeek", {2, -1, false}, "ConsistencyFileScanner::Apply() - SetFilePointer() failed"},
        IoFailure{"ApplyWrite", {-1, -1, true}, "ConsistencyFileScanner::Apply() - WriteFile() failed"}),
    [](const ::testing::TestParamInfo<IoFailure>& i) { return i.param.name; });

TEST(ApplyFileConsistencyDigest, StampsAFileSoThatItVerifies)
{
    // The stamp lies in the second block; before stamping the slot holds zeros, so verification
    // fails.
    Bytes original = FileWithStampAt(kBlock + 9, 4 * kBlock);
    HostTempFile file(original);
    EXPECT_FALSE(VerifyFileConsistency(file.path));

    ApplyFileConsistencyDigest(file.path);

    Bytes stamped = file.Read();
    ASSERT_EQ(stamped.size(), original.size());
    EXPECT_EQ(stamped, Stamp(original));
    EXPECT_TRUE(VerifyFileConsistency(file.path));
    // Stamping twice changes nothing: the slot is not part of the digest.
    ApplyFileConsistencyDigest(file.path);
    EXPECT_EQ(file.Read(), stamped);
}

TEST(ApplyFileConsistencyDigest, FileWithoutMarkerIsRefusedAndLeftUnchanged)
{
    Bytes original = Filler(20000);
    HostTempFile file(original);
    try {
        ApplyFileConsistencyDigest(file.path);
        FAIL() << "no exception";
    } catch (const ConsistencyErr& e) {
        EXPECT_STREQ(e.what(), "A consistency marker could not be found in the file");
        // Code 0 because no I/O call failed; the file is left unchanged.
        EXPECT_EQ(e.ErrorCode(), 0u);
    }
    EXPECT_EQ(file.Read(), original);
}

TEST(ApplyFileConsistencyDigest, MissingFileIsReportedAsOpenFailure)
{
    try {
        ApplyFileConsistencyDigest("/nonexistent/dir/file.exe");
        FAIL() << "no exception";
    } catch (const ConsistencyErr& e) {
        EXPECT_STREQ(e.what(), "ApplyFileConsistencyDigest() - CreateFile() failed");
        // The open failure carries a non-zero system code, and VerifyFileConsistency throws rather
        // than returning false.
        EXPECT_NE(e.ErrorCode(), 0u);
    }
    EXPECT_THROW(VerifyFileConsistency("/nonexistent/dir/file.exe"), ConsistencyErr);
}

// What a signer changes in a PE file: the checksum field, the
// certificate-table entry, and the table it appends. The scanner leaves out
// exactly these, and takes a misplaced table for damage.
namespace pe = synthetic_pe;

constexpr std::uint32_t kImage = 20000;  // two read blocks
constexpr std::uint32_t kTable = 1200;
constexpr std::uint32_t kStampAt = 1000;
// The checksum field is 4 bytes; the certificate entry is 8, an offset then a size.
const ConsistencyRegion kChecksum{pe::kChecksumAt, 4};
const ConsistencyRegion kEntry32{pe::EntryAt(pe::kPe32), 8};
const ConsistencyRegion kEntry64{pe::EntryAt(pe::kPe32Plus), 8};

// Writes at the PE32 entry position, so it is used only with PE32 files.
Bytes WithEntry(Bytes f, std::uint32_t tableAt, std::uint32_t tableSize)
{
    pe::Put32(f, pe::EntryAt(pe::kPe32), tableAt);
    pe::Put32(f, pe::EntryAt(pe::kPe32) + 4, tableSize);
    return f;
}

Bytes Resized(Bytes f, std::size_t size)
{
    f.resize(size);
    return f;
}

struct LayoutCase {
    std::string name;
    Bytes file;
    ConsistencyCertTable table;
    std::vector<ConsistencyRegion> leftOut;
    bool found;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.name; }

std::vector<LayoutCase> LayoutCases()
{
    using T = ConsistencyCertTable;
    const Bytes image = pe::Image(kImage, kStampAt);
    const Bytes signedFile = pe::Signed(image, pe::CertTable(kTable, 1));
    // Signing appends the table after the image, so the signed file ends at 20000 + 1200.
    const std::uint32_t signedSize = kImage + kTable;

    Bytes noSignature = image;
    // Replaces the E of the PE signature.
    noSignature[pe::kPeAt + 1] = 'X';
    Bytes unknownMagic = image;
    // A magic that is neither kPe32 nor kPe32Plus.
    pe::Put16(unknownMagic, pe::kOptionalAt, 0x107);
    Bytes farHeaders = image;
    // Points the header offset almost 4 GiB into the file.
    pe::Put32(farHeaders, 0x3C, 0xFFFFFFF0);
    // Valid headers, but only in the second block.
    Bytes lateHeaders = pe::Image(3 * kBlock, kStampAt);
    // The headers are copied into the second block and 0x3C points there; headers are only looked
    // for in the first block, so none are found.
    std::copy(lateHeaders.begin() + pe::kPeAt, lateHeaders.begin() + pe::kOptionalAt + 224,
              lateHeaders.begin() + kBlock + pe::kPeAt);
    pe::Put32(lateHeaders, 0x3C, kBlock + pe::kPeAt);
    Bytes fourDirectories = image;
    // With four directories the certificate entry, the fifth, does not exist, so only the checksum
    // is left out.
    pe::Put32(fourDirectories, pe::kOptionalAt + 92, 4);
    Bytes entryCutOff = image;
    // In a PE32 optional header the certificate entry sits at 128 and the checksum at 64. A size
    // of 132 cuts the entry in half, and a size of 66 cuts the checksum.
    pe::Put16(entryCutOff, pe::kPeAt + 20, 128 + 4);
    Bytes checksumCutOff = image;
    pe::Put16(checksumCutOff, pe::kPeAt + 20, 66);
    Bytes stampInTable = pe::Image(kStampAt + 300, kStampAt);
    // The table holds a copy of the stamp block, while the image has none; table bytes are left
    // out, so no stamp is found.
    stampInTable = pe::Signed(pe::Image(kImage, 0), Bytes(stampInTable.begin() + kStampAt, stampInTable.end()));

    // Not a PE file: nothing is left out. Each Misplaced case still leaves out the checksum and
    // entry but finds no stamp. OffsetPlusSizeWrapsAround: 0xFFFFFF00 + signedSize + 0x100 wraps
    // past 2^32 back to signedSize, so a plain sum would seem to reach the end. An empty table at
    // the end also counts as misplaced.
    return {
        {"NotAPeFile", FileWithStampAt(kStampAt, kImage), T::Absent, {}, true},
        {"UnsignedPe32", image, T::Absent, {kChecksum, kEntry32}, true},
        {"UnsignedPe32Plus", pe::Image(kImage, kStampAt, pe::kPe32Plus), T::Absent, {kChecksum, kEntry64}, true},
        {"SignedPe32", signedFile, T::AtEnd, {kChecksum, kEntry32, {kImage, kTable}}, true},
        {"SignedPe32Plus", pe::Signed(pe::Image(kImage, kStampAt, pe::kPe32Plus), pe::CertTable(kTable, 1), pe::kPe32Plus),
         T::AtEnd, {kChecksum, kEntry64, {kImage, kTable}}, true},
        {"SignedWithinOneBlock", pe::Signed(pe::Image(5000, kStampAt), pe::CertTable(300, 2)), T::AtEnd,
         {kChecksum, kEntry32, {5000, 300}}, true},
        {"SignedTableAtBlockBoundary", pe::Signed(pe::Image(2 * kBlock, kStampAt), pe::CertTable(64, 3)), T::AtEnd,
         {kChecksum, kEntry32, {2 * kBlock, 64}}, true},
        {"StampBlockOnlyInsideTheTable", stampInTable, T::AtEnd, {kChecksum, kEntry32, {kImage, 300}}, false},
        {"OnlyFourDirectoryEntries", fourDirectories, T::Absent, {kChecksum}, true},
        {"OptionalHeaderEndsBeforeTheEntry", entryCutOff, T::Absent, {kChecksum}, true},
        {"OptionalHeaderEndsBeforeTheChecksum", checksumCutOff, T::Absent, {}, true},
        {"NoPeSignature", noSignature, T::Absent, {}, true},
        {"UnknownOptionalHeaderMagic", unknownMagic, T::Absent, {}, true},
        {"HeaderOffsetOutsideTheFile", farHeaders, T::Absent, {}, true},
        {"HeadersBeyondTheFirstBlock", lateHeaders, T::Absent, {}, true},
        {"TableReachesPastTheEnd", WithEntry(signedFile, kImage, kTable + 1), T::Misplaced, {kChecksum, kEntry32}, false},
        {"TableStartsPastTheEnd", WithEntry(signedFile, signedSize + 8, 8), T::Misplaced, {kChecksum, kEntry32}, false},
        {"TableEndsShortOfTheEnd", WithEntry(signedFile, kImage, kTable - 1), T::Misplaced, {kChecksum, kEntry32}, false},
        {"TableStartsInTheHeaders", WithEntry(signedFile, 0x40, signedSize - 0x40), T::Misplaced, {kChecksum, kEntry32},
         false},
        {"TableAtOffsetZero", WithEntry(signedFile, 0, signedSize), T::Misplaced, {kChecksum, kEntry32}, false},
        {"EmptyTableAtTheEnd", WithEntry(signedFile, signedSize, 0), T::Misplaced, {kChecksum, kEntry32}, false},
        {"OffsetPlusSizeWrapsAround", WithEntry(signedFile, 0xFFFFFF00, signedSize + 0x100), T::Misplaced,
         {kChecksum, kEntry32}, false},
        {"UnsignedFileWithEntryOutside", WithEntry(image, kImage, 16), T::Misplaced, {kChecksum, kEntry32}, false},
        {"SignedFileCutOffInTheTable", Resized(signedFile, signedSize - 100), T::Misplaced, {kChecksum, kEntry32}, false},
        {"SignedFileCutOffBeforeTheTable", Resized(signedFile, kImage - 10), T::Misplaced, {kChecksum, kEntry32}, false},
    };
}

class SigningLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SigningLayout, LeftOutRegionsAndWhetherTheStampIsFound)
{
    const LayoutCase& c = GetParam();
    MemoryFile file(c.file);
    ConsistencyFileScanner scanner(file);
    EXPECT_EQ(scanner.Scan(), c.found);
    EXPECT_EQ(scanner.CertTable(), c.table);
    EXPECT_EQ(scanner.LeftOut(), c.leftOut);
    // The certificate table of a signed file with its table beyond the first block must never be
    // read, which readEnd shows.
    EXPECT_FALSE(file.pastEnd);
    // Only the first block is read before the headers are known.
    if (c.table == ConsistencyCertTable::AtEnd && c.leftOut.back().offset >= kBlock)
        EXPECT_LE(file.readEnd, c.leftOut.back().offset) << "the certificate table was read";
}

INSTANTIATE_TEST_SUITE_P(Scanner, SigningLayout, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

// SHA-1 of the file without the slot, the checksum field, the entry and the
// certificate table it names, computed without the scanner.
Bytes DigestWithoutLeftOut(const Bytes& file, std::size_t slot, std::uint16_t magic)
{
    const std::uint32_t entry = pe::EntryAt(magic);
    // Hashing stops at the table offset if the entry names one, and otherwise at the end of the
    // file.
    const std::size_t end = pe::Get32(file, entry) != 0 ? pe::Get32(file, entry) : file.size();
    Bytes hashed;
    for (std::size_t i = 0; i < end; ++i) {
        // Skips the 32 slot bytes, the 4 checksum bytes and the 8 entry bytes.
        const bool leftOut = (i >= slot && i < slot + 32) || (i >= pe::kChecksumAt && i < pe::kChecksumAt + 4) ||
                             (i >= entry && i < entry + 8);
        if (!leftOut)
            hashed.push_back(file[i]);
    }
    CryptoPP::SHA1 sha;
    sha.Update(hashed.data(), hashed.size());
    Bytes d(20);
    sha.Final(d.data());
    return d;
}

struct SignedShape {
    const char* name;
    std::uint16_t magic;
    std::size_t image;
    std::size_t stampAt;
};

std::ostream& operator<<(std::ostream& os, const SignedShape& c) { return os << c.name; }

class StampThenSign : public ::testing::TestWithParam<SignedShape> {};

TEST_P(StampThenSign, SignedAndResignedFilesKeepTheStampedDigest)
{
    const SignedShape& c = GetParam();
    const Bytes stamped = Stamp(pe::Image(c.image, c.stampAt, c.magic));
    const std::size_t slot = c.stampAt + 257;
    const Bytes digest(stamped.begin() + slot, stamped.begin() + slot + 20);
    EXPECT_EQ(digest, DigestWithoutLeftOut(stamped, slot, c.magic));

    // Signing only changes left-out bytes and appends a table, so the digest stamped before
    // signing must still match after one signing and after signing the signed file again.
    const Bytes once = pe::Signed(stamped, pe::CertTable(1500, 1), c.magic);
    const Bytes twice = pe::Signed(once, pe::CertTable(2345, 2), c.magic);
    for (const Bytes* file : {&once, &twice}) {
        ScanResult r = ScanBytes(*file);
        EXPECT_TRUE(r.found);
        EXPECT_TRUE(r.matches);
        EXPECT_EQ(r.digestOffset, slot);
        EXPECT_EQ(r.computed, digest);
        EXPECT_EQ(r.computed, DigestWithoutLeftOut(*file, slot, c.magic));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, StampThenSign,
    ::testing::Values(SignedShape{"Pe32", pe::kPe32, kImage, kStampAt},
                      SignedShape{"Pe32Plus", pe::kPe32Plus, kImage, kStampAt},
                      SignedShape{"TableAtBlockBoundary", pe::kPe32, 2 * kBlock, kStampAt},
                      SignedShape{"SlotStraddlesBlocks", pe::kPe32, 3 * kBlock, kBlock - 270},
                      SignedShape{"SlotRightBeforeTheTable", pe::kPe32, 5 * kBlock + 7, 5 * kBlock + 7 - 289}),
    [](const ::testing::TestParamInfo<SignedShape>& i) { return i.param.name; });

struct PeDamage {
    const char* name;
    bool signedFile;
    std::size_t offset;
    bool stillVerifies;
};

std::ostream& operator<<(std::ostream& os, const PeDamage& c) { return os << c.name; }

class PeStampDamage : public ::testing::TestWithParam<PeDamage> {};

TEST_P(PeStampDamage, OnlyTheLeftOutBytesMayChange)
{
    const PeDamage& c = GetParam();
    Bytes file = Stamp(pe::Image(kImage, kStampAt));
    if (c.signedFile)
        file = pe::Signed(file, pe::CertTable(kTable, 1));
    ASSERT_TRUE(ScanBytes(file).matches);
    // Only the bytes left out may change; a flip anywhere else must break verification.
    file[c.offset] ^= 0x01;

    ScanResult r = ScanBytes(file);
    EXPECT_EQ(r.found && r.matches, c.stillVerifies);
}

const std::uint32_t kEntryAt = pe::EntryAt(pe::kPe32);

// The checksum, the table and the unread slot bytes may change. The entry may not: changing it
// moves the table and makes it misplaced. In the unsigned file, flipping byte 1 of the zero entry
// offset gives 0x100, a table inside the headers.
INSTANTIATE_TEST_SUITE_P(
    Scanner, PeStampDamage,
    ::testing::Values(PeDamage{"SignedChecksumField", true, pe::kChecksumAt + 2, true},
                      PeDamage{"SignedFirstTableByte", true, kImage, true},
                      PeDamage{"SignedLastTableByte", true, kImage + kTable - 1, true},
                      PeDamage{"SignedUnreadSlotByte", true, kStampAt + 257 + 25, true},
                      PeDamage{"SignedDosHeaderByte", true, 0x20, false},
                      PeDamage{"SignedByteBeforeChecksum", true, pe::kChecksumAt - 1, false},
                      PeDamage{"SignedByteAfterChecksum", true, pe::kChecksumAt + 4, false},
                      PeDamage{"SignedByteBeforeEntry", true, kEntryAt - 1, false},
                      PeDamage{"SignedByteAfterEntry", true, kEntryAt + 8, false},
                      PeDamage{"SignedEntryOffset", true, kEntryAt, false},
                      PeDamage{"SignedEntrySize", true, kEntryAt + 4, false},
                      PeDamage{"SignedStoredDigest", true, kStampAt + 257 + 3, false},
                      PeDamage{"SignedLastByteBeforeTable", true, kImage - 1, false},
                      PeDamage{"UnsignedChecksumField", false, pe::kChecksumAt, true},
                      PeDamage{"UnsignedEntryOffset", false, kEntryAt + 1, false},
                      PeDamage{"UnsignedEntrySize", false, kEntryAt + 6, false},
                      PeDamage{"UnsignedByteAfterEntry", false, kEntryAt + 8, false},
                      PeDamage{"UnsignedLastByte", false, kImage - 1, false}),
    [](const ::testing::TestParamInfo<PeDamage>& i) { return i.param.name; });

// Returns the message of the ConsistencyErr thrown, checking that it carries code 0 as errors
// without a failed I/O call do; returns "no exception" when nothing is thrown.
template <class F>
std::string RaisedText(F f)
{
    try {
        f();
    } catch (const ConsistencyErr& e) {
        EXPECT_EQ(e.ErrorCode(), 0u);
        return e.what();
    }
    return "no exception";
}

TEST(ApplyFileConsistencyDigest, StampsAnUnsignedPeFileAndLeavesASignedStampedOneAlone)
{
    const Bytes image = pe::Image(kImage, kStampAt);
    HostTempFile file(image);
    ApplyFileConsistencyDigest(file.path);
    EXPECT_EQ(file.Read(), Stamp(image));
    EXPECT_TRUE(VerifyFileConsistency(file.path));

    const Bytes signedFile = pe::Signed(file.Read(), pe::CertTable(kTable, 4));
    HostTempFile signedCopy(signedFile);
    ApplyFileConsistencyDigest(signedCopy.path);
    // The stamped file, once signed, is left byte for byte as it was and still verifies.
    EXPECT_EQ(signedCopy.Read(), signedFile);
    EXPECT_TRUE(VerifyFileConsistency(signedCopy.path));
}

// Stamping a signed file would change bytes its signature covers; stamping
// one with a misplaced table would stamp damage. Both are refused untouched.
TEST(ApplyFileConsistencyDigest, RefusesUnstampedSignedFilesAndMisplacedTables)
{
    const Bytes signedUnstamped = pe::Signed(pe::Image(kImage, kStampAt), pe::CertTable(kTable, 1));
    HostTempFile signedFile(signedUnstamped);
    EXPECT_EQ(RaisedText([&] { ApplyFileConsistencyDigest(signedFile.path); }),
              "The file is signed already; stamp it before signing");
    EXPECT_EQ(signedFile.Read(), signedUnstamped);

    // A size 8 bytes past the real table points beyond the end of the file, so the table is
    // misplaced.
    const Bytes misplaced = WithEntry(signedUnstamped, kImage, kTable + 8);
    HostTempFile misplacedFile(misplaced);
    EXPECT_EQ(RaisedText([&] { ApplyFileConsistencyDigest(misplacedFile.path); }),
              "The certificate table entry of the file does not point at the end of the file");
    EXPECT_EQ(misplacedFile.Read(), misplaced);
    // The misplaced table also makes verification fail.
    EXPECT_FALSE(VerifyFileConsistency(misplacedFile.path));
}

// A signer pads the file to a multiple of 8 bytes before its table, and that
// padding would be hashed here: the stamping pads an unsigned PE file first.
TEST(ApplyFileConsistencyDigest, UnalignedPeFileIsPaddedAsASignerWouldPadIt)
{
    for (std::size_t size : {20001u, 20004u, 20007u}) {
        const Bytes image = pe::Image(size, kStampAt);
        HostTempFile file(image);
        ApplyFileConsistencyDigest(file.path);
        const Bytes stamped = file.Read();
        Bytes padded = image;
        // 20001, 20004 and 20007 all pad with zeros to (size + 7) / 8 * 8 = 20008 before stamping.
        padded.resize((size + 7) / 8 * 8, 0);
        EXPECT_EQ(stamped, Stamp(padded)) << size;
        EXPECT_TRUE(VerifyFileConsistency(file.path)) << size;
        HostTempFile signedFile(pe::Signed(stamped, pe::CertTable(kTable, 2)));
        // After signing, the padded and stamped file still verifies.
        EXPECT_TRUE(VerifyFileConsistency(signedFile.path)) << size;
    }
    // A file that no signer takes is left at its length.
    HostTempFile plain(FileWithStampAt(kStampAt, 20003));
    ApplyFileConsistencyDigest(plain.path);
    // FileWithStampAt gives a file that is not a PE file, so no padding is added.
    EXPECT_EQ(plain.Read().size(), 20003u);
}

TEST(ConsistencyFileScanner, FailedPaddingWriteRaisesConsistencyErr)
{
    // 20003 is not a multiple of 8, so Stamp writes padding first, and the failing write surfaces
    // with Stamp's own message and code 1234.
    MemoryFile file(pe::Image(20003, kStampAt), Faults{-1, -1, true});
    ConsistencyFileScanner scanner(file);
    try {
        scanner.Stamp();
        FAIL() << "no exception";
    } catch (const ConsistencyErr& e) {
        EXPECT_STREQ(e.what(), "ConsistencyFileScanner::Stamp() - WriteFile() failed");
        EXPECT_EQ(e.ErrorCode(), 1234u);
    }
}

// A stamp block inside the PE headers, its slot over the certificate-table
// entry of a PE32+ header. The scan finds it, but a digest written there
// would turn the entry into a misplaced table, and the stamped file would
// fail its own check: the stamping refuses it and leaves the file as it was.
TEST(ConsistencyFileScanner, StampRefusesASlotInsideThePeHeaders)
{
    // Minimal headers made by hand: MZ, the PE header at 0x40, and a PE32+ optional header at
    // 0x58.
    Bytes f(0x200, 0);
    f[0] = 'M';
    f[1] = 'Z';
    pe::Put32(f, 0x3C, 0x40);
    f[0x40] = 'P';
    f[0x41] = 'E';
    pe::Put16(f, 0x40 + 20, pe::OptionalSize(pe::kPe32Plus));
    const std::size_t optional = 0x40 + 24;
    pe::Put16(f, optional, pe::kPe32Plus);
    const std::size_t markerAt = 0x62;
    std::copy(kMarker.begin(), kMarker.end(), f.begin() + markerAt);
    f[markerAt + kMarker.size()] = 0xFF;
    // The marker at 0x62 puts the slot at 0x62 + 129 = 0xE3. The PE32+ entry sits at 0x58 + 144 =
    // 0xE8, 5 bytes into the 20 digest bytes.
    const std::size_t slot = markerAt + kMarker.size() + 1;
    const std::size_t entry = optional + 144;
    ASSERT_TRUE(slot < entry && entry < slot + 20);

    MemoryFile file(f);
    ConsistencyFileScanner scanner(file);
    ASSERT_TRUE(scanner.Scan());
    ASSERT_EQ(scanner.CertTable(), ConsistencyCertTable::Absent);
    try {
        scanner.Stamp();
        FAIL() << "stamped";
    } catch (const ConsistencyErr& e) {
        EXPECT_STREQ(e.what(), "The digest slot of the file lies inside its PE headers");
        EXPECT_EQ(e.ErrorCode(), 0u);
    }
    // The refused stamping must not have written a byte.
    EXPECT_EQ(file.bytes, f);
}

}  // namespace
