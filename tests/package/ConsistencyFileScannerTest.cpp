#include "package/ConsistencyFileScanner.h"
#include "package/ModuleConsistency.h"
#include "tests/package/HostTempFile.h"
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

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::uint32_t kBlock = ConsistencyFileScanner::kBlockSize;

// A file in memory; it can be told to fail the n-th seek or read (counted
// from 0) or every write.
struct Faults {
    int seek = -1;
    int read = -1;
    bool write = false;
};

class MemoryFile : public ConsistencyByteSource {
public:
    explicit MemoryFile(Bytes data, Faults faults = {}) : bytes(std::move(data)), m_faults(faults) {}

    bool SeekTo(std::uint32_t offset) override
    {
        if (m_seeks++ == m_faults.seek)
            return false;
        m_pos = offset;
        return true;
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        if (m_reads++ == m_faults.read)
            return false;
        std::size_t left = m_pos < bytes.size() ? bytes.size() - m_pos : 0;
        bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, left));
        std::memcpy(buffer, bytes.data() + m_pos, bytesRead);
        m_pos += bytesRead;
        return true;
    }
    bool Write(const void* data, std::uint32_t size) override
    {
        if (m_faults.write)
            return false;
        if (bytes.size() < m_pos + size)
            bytes.resize(m_pos + size);
        std::memcpy(bytes.data() + m_pos, data, size);
        m_pos += size;
        return true;
    }
    unsigned long LastError() const override { return 1234; }

    Bytes bytes;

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
    Bytes f = Filler(at);
    Append(f, StampBlock());
    Append(f, Filler(total - f.size(), 7));
    return f;
}

// SHA-1 of the file without its 32 slot bytes, computed without the scanner.
Bytes DigestWithoutSlot(const Bytes& file, std::size_t slot)
{
    CryptoPP::SHA1 sha;
    sha.Update(file.data(), slot);
    sha.Update(file.data() + slot + 32, file.size() - slot - 32);
    Bytes d(20);
    sha.Final(d.data());
    return d;
}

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
    const std::size_t slot = c.at + 257;

    ScanResult r = ScanBytes(stamped);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.matches);
    EXPECT_EQ(r.digestOffset, slot);
    EXPECT_EQ(r.computed, DigestWithoutSlot(stamped, slot));
    EXPECT_EQ(Bytes(stamped.begin() + slot, stamped.begin() + slot + 20), r.computed);
    // Nothing but the 20 digest bytes was written.
    Bytes original = FileWithStampAt(c.at, c.total);
    std::copy(r.computed.begin(), r.computed.end(), original.begin() + slot);
    EXPECT_EQ(stamped, original);
}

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
    file[offset] ^= 0x01;

    ScanResult r = ScanBytes(file);
    EXPECT_EQ(r.found && r.matches, c.stillVerifies);
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, StampDamage,
    ::testing::Values(Damage{"FirstByte", 0, false}, Damage{"FirstMarkerCopy", 1000 + 5, false},
                      Damage{"SecondMarkerCopy", 1000 + 128 + 77, false}, Damage{"DigestFlag", 1000 + 256, false},
                      Damage{"StoredDigest", 1000 + 257 + 3, false}, Damage{"ByteAfterSlot", 1000 + 289, false},
                      Damage{"LastByte", SIZE_MAX, false}, Damage{"FirstUnreadSlotByte", 1000 + 257 + 20, true},
                      Damage{"LastUnreadSlotByte", 1000 + 257 + 31, true}),
    [](const ::testing::TestParamInfo<Damage>& i) { return i.param.name; });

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
    file.push_back('x');
    Append(file, Filler(2000, 2));
    const std::size_t second = file.size();
    Append(file, kMarker);
    file.push_back(0xFF);
    Append(file, Filler(32, 3));
    Append(file, Filler(500, 4));

    ScanResult r = ScanBytes(file);
    ASSERT_TRUE(r.found);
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
    EXPECT_EQ(r.digestOffset, 200u + 257);
}

TEST(ConsistencyFileScanner, FilesWithoutStampedStructureAreNotFound)
{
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

INSTANTIATE_TEST_SUITE_P(
    Scanner, ScannerIoFailure,
    ::testing::Values(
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
        EXPECT_NE(e.ErrorCode(), 0u);
    }
    EXPECT_THROW(VerifyFileConsistency("/nonexistent/dir/file.exe"), ConsistencyErr);
}

}  // namespace
