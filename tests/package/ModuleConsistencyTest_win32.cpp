// The self-check and the stamping on real Windows files: the Win32 file
// access around the consistency scanner, its error texts and codes, and
// that every path closes the file.
#include "package/ConsistencyFileScanner.h"
#include "package/ModuleConsistency.h"
#include "RiRavLib/Exceptions.h"
#include "tests/package/SyntheticPe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class WindowsFileConsistency : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[MAX_PATH], name[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "vcs", 0, name);
        m_path = name;
    }
    void TearDown() override { DeleteFileA(m_path.c_str()); }

    void Write(const Bytes& bytes)
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Deleting fails while any handle without delete sharing is open.
    bool IsClosed() const
    {
        Bytes keep = Read();
        if (!DeleteFileA(m_path.c_str()))
            return false;
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(keep.data()), keep.size());
        return true;
    }

    // A program-like file: filler, this test program's own stamp block.
    static Bytes Stampable()
    {
        Bytes file(50000);
        for (size_t i = 0; i < file.size(); ++i)
            file[i] = static_cast<unsigned char>(i % 83);
        const unsigned char* block = ConsistencyMarker();
        std::copy(block, block + sizeof(ConsistencyStampBlock), file.begin() + 17000);
        return file;
    }

    std::string m_path;
};

template <class F>
ConsistencyErr Raised(F f)
{
    try {
        f();
    } catch (const ConsistencyErr& e) {
        return e;
    }
    ADD_FAILURE() << "no ConsistencyErr";
    return ConsistencyErr("", 0);
}

TEST_F(WindowsFileConsistency, StampedFileVerifiesAndChangedCopyDoesNot)
{
    Write(Stampable());
    EXPECT_FALSE(VerifyFileConsistency(m_path));
    EXPECT_TRUE(IsClosed());

    ApplyFileConsistencyDigest(m_path);
    EXPECT_TRUE(IsClosed());
    EXPECT_TRUE(VerifyFileConsistency(m_path));
    EXPECT_TRUE(IsClosed());

    Bytes changed = Read();
    changed[17000 + 128 + 3] ^= 0x04;  // the second marker copy
    Write(changed);
    EXPECT_FALSE(VerifyFileConsistency(m_path));
}

TEST_F(WindowsFileConsistency, FileWithoutMarkerIsRefusedWithCodeZeroAndLeftUnchanged)
{
    Bytes plain(40000, 0x33);
    Write(plain);
    ConsistencyErr e = Raised([&] { ApplyFileConsistencyDigest(m_path); });
    EXPECT_STREQ(e.what(), "A consistency marker could not be found in the file");
    EXPECT_EQ(e.ErrorCode(), 0u);
    EXPECT_EQ(Read(), plain);
    EXPECT_TRUE(IsClosed());
    EXPECT_FALSE(VerifyFileConsistency(m_path));
}

TEST_F(WindowsFileConsistency, OpenFailuresCarryTheirTextAndWindowsCode)
{
    std::string missing = m_path + ".missing";
    ConsistencyErr apply = Raised([&] { ApplyFileConsistencyDigest(missing); });
    EXPECT_STREQ(apply.what(), "ApplyFileConsistencyDigest() - CreateFile() failed");
    EXPECT_EQ(apply.ErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    ConsistencyErr verify = Raised([&] { VerifyFileConsistency(missing); });
    EXPECT_STREQ(verify.what(), "VerifyModuleFileConsistency() - CreateFile() failed");
    EXPECT_EQ(verify.ErrorCode(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));

    // Someone else writes the file: neither may touch it.
    Bytes original = Stampable();
    Write(original);
    HANDLE writer = CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Raised([&] { ApplyFileConsistencyDigest(m_path); }).ErrorCode(),
              static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Raised([&] { VerifyFileConsistency(m_path); }).ErrorCode(),
              static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    CloseHandle(writer);
    EXPECT_EQ(Read(), original);
}

// The Win32 side of signing: the file's length comes from GetFileSize, the
// stamping pads an unsigned PE file to a multiple of 8 bytes, a signed copy
// still verifies and one with a misplaced certificate table does not.
TEST_F(WindowsFileConsistency, PeFileIsPaddedStampedAndStillVerifiesOnceSigned)
{
    namespace pe = synthetic_pe;
    Write(pe::Image(30003, 17000));
    ApplyFileConsistencyDigest(m_path);
    EXPECT_TRUE(IsClosed());
    const Bytes stamped = Read();
    ASSERT_EQ(stamped.size(), 30008u);
    EXPECT_EQ(Bytes(stamped.begin() + 30003, stamped.end()), Bytes(5, 0));
    EXPECT_TRUE(VerifyFileConsistency(m_path));

    const Bytes signedFile = pe::Signed(stamped, pe::CertTable(2000, 1));
    Write(signedFile);
    EXPECT_TRUE(VerifyFileConsistency(m_path));
    ApplyFileConsistencyDigest(m_path);
    EXPECT_EQ(Read(), signedFile);

    Bytes cutOff = signedFile;
    cutOff.resize(cutOff.size() - 1);
    Write(cutOff);
    EXPECT_FALSE(VerifyFileConsistency(m_path));
    ConsistencyErr e = Raised([&] { ApplyFileConsistencyDigest(m_path); });
    EXPECT_STREQ(e.what(), "The certificate table entry of the file does not point at the end of the file");
    EXPECT_EQ(Read(), cutOff);
    EXPECT_TRUE(IsClosed());
}

// This test program carries the stamp block but was never stamped.
TEST(VerifyModuleFileConsistency, UnstampedProgramFailsItsOwnCheck)
{
    EXPECT_FALSE(VerifyModuleFileConsistency(nullptr));
    EXPECT_FALSE(VerifyModuleFileConsistency(GetModuleHandleA(nullptr)));
}

}  // namespace
