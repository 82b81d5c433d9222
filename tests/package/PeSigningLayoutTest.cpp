// The reading of what a signature touches in a PE file, on its own: the same
// bytes the scanner hands over (a file's first block) and the file's size.
// The scanner's tests show what the digest then covers; these show what the
// reading decides from the headers alone, including the headers' extent
// that the stamping tool keeps the slot out of.
#include "package/PeSigningLayout.h"
#include "tests/package/SyntheticPe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace pe = synthetic_pe;
using Bytes = std::vector<unsigned char>;
using T = ConsistencyCertTable;

constexpr std::uint32_t kImage = 6000;
constexpr std::uint32_t kTable = 500;
constexpr std::uint32_t kHead = 4096;  // the bytes handed in; the file runs on
const ConsistencyRegion kChecksum{pe::kChecksumAt, 4};
const ConsistencyRegion kEntry32{pe::EntryAt(pe::kPe32), 8};
const ConsistencyRegion kEntry64{pe::EntryAt(pe::kPe32Plus), 8};
const ConsistencyRegion kHeaders32{pe::kPeAt, 24 + 224};
const ConsistencyRegion kHeaders64{pe::kPeAt, 24 + 240};

struct LayoutCase {
    std::string name;
    Bytes file;
    std::uint32_t headSize;  // how many of the file's bytes are handed in
    T table;
    std::vector<ConsistencyRegion> leftOut;
    ConsistencyRegion headers;
    std::uint32_t hashedEnd;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.name; }

Bytes Patched32(Bytes f, std::size_t at, std::uint32_t v)
{
    pe::Put32(f, at, v);
    return f;
}

Bytes Patched16(Bytes f, std::size_t at, std::uint32_t v)
{
    pe::Put16(f, at, v);
    return f;
}

std::vector<LayoutCase> Cases()
{
    const Bytes image = pe::Image(kImage, 0);
    const Bytes signedFile = pe::Signed(image, pe::CertTable(kTable, 1));
    const std::uint32_t entry = pe::EntryAt(pe::kPe32);
    Bytes notMz = image;
    notMz[0] = 'N';
    return {
        {"UnsignedPe32", image, kHead, T::Absent, {kChecksum, kEntry32}, kHeaders32, kImage},
        {"UnsignedPe32Plus", pe::Image(kImage, 0, pe::kPe32Plus), kHead, T::Absent, {kChecksum, kEntry64}, kHeaders64,
         kImage},
        {"SignedTableBeyondTheHead", signedFile, kHead, T::AtEnd, {kChecksum, kEntry32, {kImage, kTable}}, kHeaders32,
         kImage},
        {"SignedWholeFileHandedIn", signedFile, kImage + kTable, T::AtEnd, {kChecksum, kEntry32, {kImage, kTable}},
         kHeaders32, kImage},
        {"TableShortOfTheEnd", Patched32(signedFile, entry + 4, kTable - 8), kHead, T::Misplaced,
         {kChecksum, kEntry32}, kHeaders32, kImage + kTable},
        {"TableOverTheHeaders", Patched32(Patched32(signedFile, entry, 0x100), entry + 4, kImage + kTable - 0x100),
         kHead, T::Misplaced, {kChecksum, kEntry32}, kHeaders32, kImage + kTable},
        {"FourDirectoryEntries", Patched32(signedFile, pe::kOptionalAt + 92, 4), kHead, T::Absent, {kChecksum},
         kHeaders32, kImage + kTable},
        {"UnknownMagic", Patched16(image, pe::kOptionalAt, 0x107), kHead, T::Absent, {}, kHeaders32, kImage},
        // The headers read are as many as the head holds.
        {"OptionalHeaderCutByTheHead", image, pe::kOptionalAt + 100, T::Absent, {}, {pe::kPeAt, 24 + 100}, kImage},
        {"HeadEndsInTheFileHeader", image, pe::kPeAt + 20, T::Absent, {}, {0, 0}, kImage},
        {"PeOffsetBeyondTheHead", Patched32(image, 0x3C, kHead + 16), kHead, T::Absent, {}, {0, 0}, kImage},
        {"NoMzSignature", notMz, kHead, T::Absent, {}, {0, 0}, kImage},
        {"ShorterThanADosHeader", image, 0x3F, T::Absent, {}, {0, 0}, kImage},
    };
}

class ReadingPeSigningLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReadingPeSigningLayout, FromTheHeadAndTheFileSizeAlone)
{
    const LayoutCase& c = GetParam();
    // Exactly the head, so that the sanitizers catch a read beyond it.
    const Bytes head(c.file.begin(), c.file.begin() + c.headSize);
    const PeSigningLayout layout =
        ReadPeSigningLayout(head.data(), c.headSize, static_cast<std::uint32_t>(c.file.size()));
    EXPECT_EQ(layout.certTable, c.table);
    EXPECT_EQ(layout.leftOut, c.leftOut);
    EXPECT_EQ(layout.headers, c.headers);
    EXPECT_EQ(layout.hashedEnd, c.hashedEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadingPeSigningLayout, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

}  // namespace
