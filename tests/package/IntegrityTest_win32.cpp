// The self-check on real executables under Wine: the stamped probe program
// (tests/package/integrity) and the built installer, intact and with single
// bytes changed. Each case runs a copy in a folder of its own.
#include <windows.h>

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

const std::vector<std::string> kDamageLines = {
    "Installer integrity check failed: this distributable appears to have been",
    "damaged during transmission or in the process of being stored to your hard",
    "drive. Please try again with a freshly downloaded copy.",
};
const char kBoxTitle[] = "Installer integrity check failed";
const char kBoxText[] =
    "This distributable appears to have been damaged during\n"
    "transmission or in the process of being stored to your hard drive.\n"
    "Please try again with a freshly downloaded copy.";

std::string TestDir()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\'));
}

std::string ProbePath() { return TestDir() + "\\IntegrityProbe.exe"; }

// The build puts the installer at the top of the build tree, two levels up.
std::string InstallerPath()
{
    std::string dir = TestDir();
    for (int i = 0; i < 2; ++i)
        dir = dir.substr(0, dir.find_last_of('\\'));
    return dir + "\\VantrelInstaller.exe";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The marker as the file format documents it.
Bytes Marker()
{
    const unsigned char k[4][16] = {
        {0x5e, 0x5b, 0xc5, 0xb4, 0x8f, 0x8e, 0x4e, 0x7f, 0xbc, 0xe5, 0x65, 0xf4, 0xf6, 0x34, 0xe3, 0xf4},
        {0xca, 0x82, 0xe1, 0xb6, 0x6b, 0x90, 0x41, 0x89, 0xbb, 0xf7, 0x1d, 0x67, 0x10, 0xa8, 0xb6, 0x76},
        {0xfb, 0x5d, 0x20, 0x55, 0xcd, 0x3e, 0x3a, 0x4b, 0x23, 0x7f, 0xb3, 0x81, 0x88, 0x37, 0xf7, 0x60},
        {0x41, 0x53, 0x33, 0xde, 0x18, 0x94, 0x45, 0xc4, 0x8a, 0x22, 0xbd, 0xe9, 0x93, 0x1b, 0xf8, 0xb6},
    };
    Bytes m;
    for (int i : {0, 0, 1, 2, 1, 2, 3, 3})
        m.insert(m.end(), k[i], k[i] + 16);
    return m;
}

// Offset of the program's stamp block: marker, marker, 0xFF, slot.
std::size_t StampBlockOffset(const Bytes& file)
{
    Bytes block = Marker();
    Bytes copy = Marker();
    block.insert(block.end(), copy.begin(), copy.end());
    block.push_back(0xFF);
    auto it = std::search(file.begin(), file.end(), block.begin(), block.end());
    return it == file.end() ? std::string::npos : static_cast<std::size_t>(it - file.begin());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Outcome {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    std::string boxText;  // the message box's text, when one appeared
};

// Runs the program with its standard output captured. With `expectBox` the
// message box the program shows is read and closed with OK.
Outcome RunProgram(const std::string& exe, const std::string& args, bool expectBox = false)
{
    Outcome result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return result;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string commandLine = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    if (!started) {
        ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
        CloseHandle(readEnd);
        return result;
    }

    if (expectBox) {
        HWND box = nullptr;
        for (int i = 0; i < 300 && !box; ++i) {
            box = FindWindowA("#32770", kBoxTitle);
            if (!box)
                Sleep(100);
        }
        if (box) {
            char text[512] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            result.boxText = text;
            SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        } else {
            ADD_FAILURE() << "no message box appeared";
            TerminateProcess(pi.hProcess, 1);
        }
    }

    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.output.append(buffer, got);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(readEnd);
    return result;
}

// A folder of its own for each copy; removed with its files afterwards.
class ScratchCopy {
public:
    ScratchCopy(const std::string& source, const char* name)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        dir = std::string(temp) + "vantrel-integrity-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++serial);
        CreateDirectoryA(dir.c_str(), nullptr);
        path = dir + "\\" + name;
        bytes = ReadAll(source);
    }
    ~ScratchCopy()
    {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(dir.c_str());
    }
    void Write() { WriteAll(path, bytes); }

    std::string dir;
    std::string path;
    Bytes bytes;
};

// What a changed byte's offset counts from.
enum Anchor {
    FileStart,
    StampBlock,
    PeChecksum,  // the optional header's checksum field
    CertEntry,   // the certificate-table entry of the data directory
    LastByte,    // the file's last byte; the offset is not used
};

// Where a byte is changed, and whether the check still passes. The very
// first byte cannot be tested on a running program (Windows will not start a
// file without "MZ"), so the earliest case is in the DOS stub, which the
// loader ignores. The checksum field is left out of the digest because a
// signer rewrites it; the certificate-table entry of an unsigned file is not:
// any change makes it point somewhere other than the end of the file.
struct Damage {
    const char* name;
    Anchor anchor;
    std::size_t offset;
    bool stillPasses;
};

std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

const Damage kDamages[] = {
    {"DosStubByte", FileStart, 0x60, false},
    {"SecondMarkerCopy", StampBlock, 128 + 40, false},
    {"DigestFlag", StampBlock, 256, false},
    {"StoredDigest", StampBlock, 257 + 7, false},
    {"LastByte", LastByte, 0, false},
    {"UnreadSlotByte", StampBlock, 257 + 20 + 5, true},
    {"PeChecksumField", PeChecksum, 1, true},
    {"CertEntryOffset", CertEntry, 1, false},
    {"CertEntrySize", CertEntry, 4, false},
};

std::uint32_t Le32(const Bytes& file, std::size_t at)
{
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// Both programs are PE32: the optional header follows "PE\0\0" and the
// 20-byte file header; the data directory starts 96 bytes into it.
std::size_t DamageOffset(const Damage& d, const Bytes& file, std::size_t block)
{
    const std::size_t optional = Le32(file, 0x3C) + 24;
    switch (d.anchor) {
    case FileStart:
        return d.offset;
    case StampBlock:
        return block + d.offset;
    case PeChecksum:
        return optional + 64 + d.offset;
    case CertEntry:
        return optional + 96 + 4 * 8 + d.offset;
    case LastByte:
        break;
    }
    return file.size() - 1;
}

class ProgramUnderTest : public ::testing::TestWithParam<const char*> {
protected:
    std::string Path() const { return std::string(GetParam()) == "installer" ? InstallerPath() : ProbePath(); }
    void SetUp() override
    {
        if (!Exists(Path()))
            GTEST_SKIP() << Path() << " is not built (installer/main.cpp does not link yet)";
    }
};

// The build's stamp, checked without the scanner: SHA-1 of the file without
// the 32 slot bytes equals the 20 bytes at the start of the slot.
// The checksum field (4 bytes) and the certificate-table entry (8 bytes)
// are left out as well; the build leaves the file unsigned.
TEST_P(ProgramUnderTest, BuildLeavesTheFileStampedWithItsDigest)
{
    Bytes file = ReadAll(Path());
    std::size_t block = StampBlockOffset(file);
    ASSERT_NE(block, std::string::npos) << "no contiguous stamp block";
    std::size_t slot = block + 257;
    ASSERT_LE(slot + 32, file.size());
    const std::size_t optional = Le32(file, 0x3C) + 24;
    ASSERT_EQ(file[optional] | file[optional + 1] << 8, 0x10B) << "not PE32";
    const std::size_t checksum = optional + 64, entry = optional + 96 + 4 * 8;
    EXPECT_EQ(Le32(file, entry), 0u);
    EXPECT_EQ(Le32(file, entry + 4), 0u);
    ASSERT_LT(entry + 8, slot);

    CryptoPP::SHA1 sha;
    sha.Update(file.data(), checksum);
    sha.Update(file.data() + checksum + 4, entry - checksum - 4);
    sha.Update(file.data() + entry + 8, slot - entry - 8);
    sha.Update(file.data() + slot + 32, file.size() - slot - 32);
    Bytes digest(20);
    sha.Final(digest.data());
    EXPECT_EQ(Bytes(file.begin() + slot, file.begin() + slot + 20), digest);
    EXPECT_EQ(Bytes(file.begin() + slot + 20, file.begin() + slot + 32), Bytes(12, 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Integrity, ProgramUnderTest, ::testing::Values("probe", "installer"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

class ProbeDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ProbeDamage, ChangedByteEndsWith90AndTheNoticeUnlessUnread)
{
    const Damage& d = GetParam();
    ScratchCopy copy(ProbePath(), "IntegrityProbe.exe");
    std::size_t block = StampBlockOffset(copy.bytes);
    ASSERT_NE(block, std::string::npos);
    copy.bytes[DamageOffset(d, copy.bytes, block)] ^= 0x20;
    copy.Write();

    Outcome r = RunProgram(copy.path, "");
    if (d.stillPasses) {
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_EQ(Lines(r.output), std::vector<std::string>{"integrity verified"});
    } else {
        EXPECT_EQ(r.exitCode, 90u);
        EXPECT_EQ(Lines(r.output), kDamageLines);
    }
}

INSTANTIATE_TEST_SUITE_P(Integrity, ProbeDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return i.param.name; });

TEST(Integrity, IntactProbePassesFromAnyFolder)
{
    ScratchCopy copy(ProbePath(), "renamed probe.exe");
    copy.Write();
    Outcome r = RunProgram(copy.path, "");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(Lines(r.output), std::vector<std::string>{"integrity verified"});
}

TEST(Integrity, CopyWithoutStampBlockIsRefused)
{
    ScratchCopy copy(ProbePath(), "IntegrityProbe.exe");
    std::size_t block = StampBlockOffset(copy.bytes);
    ASSERT_NE(block, std::string::npos);
    // Every marker copy broken: there is no stamped structure at all.
    copy.bytes[block] ^= 0x01;
    copy.bytes[block + 128] ^= 0x01;
    copy.Write();
    Outcome r = RunProgram(copy.path, "");
    EXPECT_EQ(r.exitCode, 90u);
    EXPECT_EQ(Lines(r.output), kDamageLines);
}

TEST(Integrity, InteractiveRunAlsoShowsTheMessageBox)
{
    ScratchCopy copy(ProbePath(), "IntegrityProbe.exe");
    copy.bytes[copy.bytes.size() - 1] ^= 0x01;
    copy.Write();
    Outcome r = RunProgram(copy.path, "interactive", true);
    EXPECT_EQ(r.boxText, kBoxText);
    EXPECT_EQ(r.exitCode, 90u);
    EXPECT_EQ(Lines(r.output), kDamageLines);
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Exists(InstallerPath()))
            GTEST_SKIP() << InstallerPath() << " is not built (installer/main.cpp does not link yet)";
    }
};

class InstallerDamage : public InstallerTest, public ::testing::WithParamInterface<Damage> {};

// The check comes before the options are read: even a help request on a
// damaged installer ends with 90 and nothing but the notice.
TEST_P(InstallerDamage, HelpRequestOnChangedInstaller)
{
    const Damage& d = GetParam();
    ScratchCopy copy(InstallerPath(), "VantrelInstaller.exe");
    std::size_t block = StampBlockOffset(copy.bytes);
    ASSERT_NE(block, std::string::npos);
    copy.bytes[DamageOffset(d, copy.bytes, block)] ^= 0x20;
    copy.Write();

    Outcome r = RunProgram(copy.path, "-?");
    if (d.stillPasses) {
        EXPECT_EQ(r.exitCode, 200u) << r.output;
        EXPECT_NE(r.output.find("Usage"), std::string::npos) << r.output;
    } else {
        EXPECT_EQ(r.exitCode, 90u);
        EXPECT_EQ(Lines(r.output), kDamageLines);
    }
}

INSTANTIATE_TEST_SUITE_P(Integrity, InstallerDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return i.param.name; });

TEST_F(InstallerTest, IntactInstallerAnswersTheHelpRequest)
{
    ScratchCopy copy(InstallerPath(), "VantrelInstaller.exe");
    copy.Write();
    Outcome r = RunProgram(copy.path, "-?");
    EXPECT_EQ(r.exitCode, 200u) << r.output;
    EXPECT_EQ(r.output.find(kDamageLines[0]), std::string::npos);
}

TEST_F(InstallerTest, InteractiveStartOfChangedInstallerShowsTheBox)
{
    ScratchCopy copy(InstallerPath(), "VantrelInstaller.exe");
    copy.bytes[0x60] ^= 0x01;
    copy.Write();
    Outcome r = RunProgram(copy.path, "", true);
    EXPECT_EQ(r.boxText, kBoxText);
    EXPECT_EQ(r.exitCode, 90u);
    EXPECT_EQ(Lines(r.output), kDamageLines);
}

}  // namespace
