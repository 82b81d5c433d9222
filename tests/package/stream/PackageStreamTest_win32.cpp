// The package writer and resource access under Wine, fed from this program's
// own resources (fixtures.rc): broken and good package streams, the real
// package built by vantrel-pack, a zlib-compressed file and a rich text.
#include <windows.h>

#include <gtest/gtest.h>

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/InstallParams.h"
#include "package/Resources.h"
#include "transaction/Transaction.h"
#include "transaction/WriteFilesFromLzmaStream.h"

namespace {

// FIXTURE_DIR comes from the build. Expected outputs, payload files and size files are read from
// there using backslash separators.
const std::string kFixtures = FIXTURE_DIR;

// Resource ids in fixtures.rc. Enumerators without a value count up by one, so Short12 is 201,
// Empty13 is 202 and so on up to LongTruncated at 217. ZlibGood restarts at 220 and RichText at
// 230. An id that falls out of step with fixtures.rc loads a different stream.
enum Fixture {
    Short12 = 201, Empty13, Props225, Props224, Lc4Pb4, Dict0, SizeUnknown, Corrupt, Truncated,
    EarlyMarker, RealPackage, Subfolder, Escape, Rollback, Uninstaller, Long, LongTruncated,
    ZlibGood = 220, ZlibBadAdler,
    RichText = 230,
};

// Binary mode keeps CR LF pairs and zero bytes as they are, so the byte-exact comparisons against
// fixtures hold.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileText(const std::string& path, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before any writer opens it.
    std::ofstream(path, std::ios::binary) << content;
}

// True for folders as well as files, since only the attribute lookup is checked.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Names come back sorted, which makes comparisons with the expected vectors independent of the
// order FindFirstFileA returns. A missing folder gives an empty list.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string n = found.cFileName;
        if (n != "." && n != "..")
            names.push_back(n);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// Contents are removed depth first because RemoveDirectoryA only removes empty folders. Failures
// are ignored, so SetUp can call this on a tree that does not exist.
void RemoveTree(const std::string& dir) {
    for (const std::string& n : Listing(dir)) {
        const std::string p = dir + "\\" + n;
        if (GetFileAttributesA(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTree(p);
        else
            DeleteFileA(p.c_str());
    }
    RemoveDirectoryA(dir.c_str());
}

// Each test installs into a fresh folder of its own under an own parent, so
// that a file escaping the target would show up in the parent.
class PackageWriter : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and the test name give each test its own parent folder. Anything left
        // there from an earlier run is removed before the folder is created.
        m_parent = std::string(temp) + "vantrel-writer-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        RemoveTree(m_parent);
        ASSERT_TRUE(CreateDirectoryA(m_parent.c_str(), nullptr));
        dir = m_parent + "\\target";
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        // params is declared before transaction, so it is constructed first and already exists
        // when transaction is initialized with it.
        params.installDir = dir;
        params.mainExePath = dir + "\\Vantrel.exe";
        params.uninstallerPath = dir + "\\uninst.exe";
    }
    void TearDown() override { RemoveTree(m_parent); }

    // Runs one package with a writer that is destroyed uncommitted at the end,
    // as it is when the installation fails. Returns the error text, or "".
    std::string RunUncommitted(int id) {
        // Only InstallError is caught here. A SilentExit, for example, passes through to the test.
        WriteFilesFromLzmaStream writer(transaction);
        try {
            writer.Run(id, dir);
        } catch (const InstallError& e) {
            // The exact what() text is returned so that the tests can compare whole messages.
            return e.what();
        }
        return "";
    }

    std::string Path(const std::string& name) const { return dir + "\\" + name; }

    std::string m_parent;
    std::string dir;
    InstallParams params;
    Transaction transaction{params};
};

TEST_F(PackageWriter, BrokenStreamsFailWithTheirMessageAndLeaveNothing) {
    struct Case {
        int id;
        std::string message;
    } cases[] = {
        {Short12, "WriteFilesFromLzmaStream: insufficient stream length"},
        {Props225, "LzmaDecodeProperties() failed: incorrect stream properties"},
        {SizeUnknown, "WriteFilesFromLzmaStream: end-of-stream marker not supported"},
        {Corrupt, "LzmaDecode() failed: error 1"},
        {Escape, "WriteFilesFromLzmaStream::ProcessData() - file name '..\\escape.txt' is outside the target directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunUncommitted(c.id), c.message) << c.id;
        // The parent check matters for Escape: a file named '..\escape.txt' would land beside
        // "target" rather than inside it.
        EXPECT_TRUE(Listing(dir).empty()) << c.id;
        EXPECT_EQ(Listing(m_parent), std::vector<std::string>{"target"}) << c.id;
    }
}

TEST_F(PackageWriter, UnusualButValidHeadersAreDecoded) {
    {
        WriteFilesFromLzmaStream writer(transaction);
        writer.Run(Empty13, dir);  // 13 bytes, size 0: nothing to write
        writer.Run(Props224, dir);  // the same with the largest properties
        writer.Run(Lc4Pb4, dir);
        writer.Run(Dict0, dir);
        transaction.Commit();
    }
    // Empty13 and Props224 decode to no file at all, so only two names remain.
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"dict0.txt", "lc4.txt"}));
    EXPECT_EQ(ReadFile(Path("lc4.txt")), ReadFile(kFixtures + "\\expected\\lc4.txt"));
    EXPECT_EQ(ReadFile(Path("dict0.txt")), ReadFile(kFixtures + "\\expected\\dict0.txt"));
}

TEST_F(PackageWriter, StreamsEndingEarlyFailInsteadOfLooping) {
    // A stream that is cut short must end in an error and not wait for more input.
    EXPECT_EQ(RunUncommitted(Truncated), "LzmaDecode() failed: error 1");
    EXPECT_TRUE(Listing(dir).empty());

    // The size file holds two whitespace-separated numbers, the real length and then the declared
    // one, so the expected message is built without hard-coding them.
    std::istringstream sizes(ReadFile(kFixtures + "\\earlymarker.size"));
    std::string real, declared;
    sizes >> real >> declared;
    EXPECT_EQ(RunUncommitted(EarlyMarker), "LzmaDecode() failed: end marker after " + real + " of " + declared + " bytes");
    EXPECT_TRUE(Listing(dir).empty());
}

TEST_F(PackageWriter, RealPackageIsWrittenByteForByteAndKeptWhenCommitted) {
    // Listed in sorted order, which must match both the sorted Listing and the order that
    // CreatedFiles reports.
    const std::vector<std::string> names{"Vantrel.exe", "empty.dat", "mixed.bin", "readme.txt"};
    ::testing::internal::CaptureStdout();
    {
        WriteFilesFromLzmaStream writer(transaction);
        writer.Run(RealPackage, dir);
        std::vector<std::string> expected;
        for (const std::string& n : names)
            expected.push_back(Path(n));
        EXPECT_EQ(writer.CreatedFiles(), expected);
        transaction.Commit();
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Listing(dir), names);
    for (const std::string& n : names) {
        EXPECT_EQ(ReadFile(Path(n)), ReadFile(kFixtures + "\\payload\\" + n)) << n;
        EXPECT_NE(out.find("Installing " + Path(n) + "\n"), std::string::npos) << out;
    }
    // A committed run prints no rollback lines.
    EXPECT_EQ(out.find("Rollback: "), std::string::npos) << out;
    // The file for the other platforms is skipped without a trace.
    EXPECT_EQ(out.find("win9x.txt"), std::string::npos) << out;
    // The uninstall parameter names the main program with -delMainFile and every other created
    // file with -delFile, each followed by a quote.
    const std::string& param = transaction.UninstallParam();
    EXPECT_EQ(param.find("win9x.txt"), std::string::npos) << param;
    EXPECT_NE(param.find("-delMainFile=" + Path("Vantrel.exe") + "\""), std::string::npos) << param;
    EXPECT_NE(param.find("-delFile=" + Path("readme.txt") + "\""), std::string::npos) << param;
}

// pre.txt exists before the run and the package overwrites it. Because the writer did not create
// it, it is not in CreatedFiles and survives the rollback with the new content.
TEST_F(PackageWriter, RollbackRemovesCreatedFilesNewestFirstAndKeepsOlderOnes) {
    WriteFileText(Path("pre.txt"), "old content");
    params.force = true;  // the existing file is overwritten with a warning
    ::testing::internal::CaptureStdout();
    std::string error;
    std::vector<std::string> created;
    {
        WriteFilesFromLzmaStream writer(transaction);
        try {
            writer.Run(Rollback, dir);
        } catch (const InstallError& e) {
            error = e.what();
        }
        created = writer.CreatedFiles();
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "WriteFilesFromLzmaStream::ProcessHeader() - unsupported header message type 4");
    EXPECT_EQ(created, (std::vector<std::string>{Path("a.txt"), Path("b.txt")}));
    const std::size_t b = out.find("Rollback: removing previously created " + Path("b.txt"));
    const std::size_t a = out.find("Rollback: removing previously created " + Path("a.txt"));
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << out;
    // b.txt's rollback line comes before a.txt's, so removal goes from the newest file back to the
    // oldest.
    EXPECT_LT(b, a) << out;
    EXPECT_EQ(out.find("Rollback: removing previously created " + Path("pre.txt")), std::string::npos) << out;
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"pre.txt"});
    EXPECT_EQ(ReadFile(Path("pre.txt")), "new content");  // overwritten, neither restored nor deleted
}

TEST_F(PackageWriter, NoRollbackLeavesEveryFile) {
    // With noRollback the uncommitted writer leaves everything, including pre.txt, which the
    // package itself creates here.
    params.noRollback = true;
    EXPECT_NE(RunUncommitted(Rollback), "");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.txt", "b.txt", "pre.txt"}));
    EXPECT_EQ(ReadFile(Path("a.txt")), std::string(200000, 'A'));
}

TEST_F(PackageWriter, ExistingFileWithoutForceEndsBeforeWritingIt) {
    WriteFileText(Path("b.txt"), "keep me");
    ::testing::internal::CaptureStdout();
    int exitCode = 0;
    {
        WriteFilesFromLzmaStream writer(transaction);
        try {
            writer.Run(Rollback, dir);
        } catch (const SilentExit& e) {
            exitCode = e.exitCode;
        }
    }
    ::testing::internal::GetCapturedStdout();
    // 104 is the code the SilentExit carries when an existing file is met without force. The run
    // stops before b.txt is opened, so its content survives, while a.txt, created earlier, is
    // rolled back.
    EXPECT_EQ(exitCode, 104);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"b.txt"});  // a.txt rolled back
    EXPECT_EQ(ReadFile(Path("b.txt")), "keep me");
}

TEST_F(PackageWriter, FilesInASubfolderNeedTheFolder) {
    // The writer creates no folders, so a missing "doc" gives ERROR_PATH_NOT_FOUND. Once the
    // folder exists, the same stream succeeds.
    EXPECT_EQ(RunUncommitted(Subfolder),
              "Error creating target installation file '" + Path("doc\\readme.txt") +
                  "' - CreateFile() failed with the following error: " + DescribeWindowsError(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(Listing(dir).empty());

    ASSERT_TRUE(CreateDirectoryA(Path("doc").c_str(), nullptr));
    WriteFilesFromLzmaStream writer(transaction);
    writer.Run(Subfolder, dir);
    transaction.Commit();
    EXPECT_EQ(ReadFile(Path("doc\\readme.txt")), "read me");
}

TEST_F(PackageWriter, UninstallerTargetGoesToTheUninstallerPath) {
    WriteFilesFromLzmaStream writer(transaction);
    // This entry goes to params.uninstallerPath, which SetUp placed inside dir as uninst.exe.
    writer.Run(Uninstaller, dir);
    transaction.Commit();
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"uninst.exe"});
    EXPECT_EQ(ReadFile(Path("uninst.exe")), "UNINSTALLER");
}

TEST_F(PackageWriter, OpenFileIsClosedWhenRunFails) {
    WriteFilesFromLzmaStream writer(transaction);
    // Truncated fails in the middle of a file after creating at least one, while the writer is
    // still alive. Only its own closing of the handle on failure lets DeleteFileA succeed below.
    EXPECT_THROW(writer.Run(Truncated, dir), InstallError);
    ASSERT_FALSE(writer.CreatedFiles().empty());
    // A handle still open for writing would make the deletion fail.
    for (const std::string& p : writer.CreatedFiles())
        EXPECT_TRUE(DeleteFileA(p.c_str())) << p << " " << GetLastError();
    transaction.Commit();
}

// Failures many output chunks into a stream: a file that cannot be created (a
// folder of its name is in the way) and a stream that ends in the middle of a
// large file. Either is reported with its own text after what was decoded
// before it, and the files created so far are removed newest first.
TEST_F(PackageWriter, FailuresInALongStreamAreReportedInOrderAndRolledBack) {
    // A folder named big.txt makes CreateFile for that name fail with ERROR_ACCESS_DENIED.
    ASSERT_TRUE(CreateDirectoryA(Path("big.txt").c_str(), nullptr));
    params.force = true;  // past the overwrite question to the creation
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunUncommitted(Long), "Error creating target installation file '" + Path("big.txt") +
                                        "' - CreateFile() failed with the following error: " +
                                        DescribeWindowsError(ERROR_ACCESS_DENIED));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Rollback: removing previously created " + Path("first.txt")), std::string::npos) << out;
    // Nothing after big.txt is reached.
    EXPECT_EQ(out.find("last.txt"), std::string::npos) << out;
    // first.txt is rolled back. The big.txt folder stays because the writer did not create it.
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"big.txt"});
    ASSERT_TRUE(RemoveDirectoryA(Path("big.txt").c_str()));
    // force is reset so the truncated run below starts from the defaults.
    params.force = false;

    ::testing::internal::CaptureStdout();
    std::string error;
    std::vector<std::string> created;
    {
        WriteFilesFromLzmaStream writer(transaction);
        try {
            writer.Run(LongTruncated, dir);
        } catch (const InstallError& e) {
            error = e.what();
        }
        created = writer.CreatedFiles();
    }
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "LzmaDecode() failed: error 1");
    // big.txt was created before the stream ended, so it is listed and is removed before
    // first.txt.
    EXPECT_EQ(created, (std::vector<std::string>{Path("first.txt"), Path("big.txt")}));
    const std::size_t big = out.find("Rollback: removing previously created " + Path("big.txt"));
    const std::size_t first = out.find("Rollback: removing previously created " + Path("first.txt"));
    ASSERT_NE(big, std::string::npos) << out;
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_LT(big, first) << out;
    EXPECT_TRUE(Listing(dir).empty());
}

TEST_F(PackageWriter, LongStreamIsWrittenWhole) {
    ::testing::internal::CaptureStdout();
    {
        WriteFilesFromLzmaStream writer(transaction);
        writer.Run(Long, dir);
        transaction.Commit();
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"big.txt", "first.txt", "last.txt"}));
    EXPECT_EQ(ReadFile(Path("first.txt")), "first");
    EXPECT_EQ(ReadFile(Path("big.txt")), ReadFile(kFixtures + "\\expected\\big.txt"));
    EXPECT_EQ(ReadFile(Path("last.txt")), "last");
    // The "Installing" lines follow the stream order: first, then big, then last.
    EXPECT_LT(out.find("Installing " + Path("first.txt")), out.find("Installing " + Path("big.txt"))) << out;
    EXPECT_LT(out.find("Installing " + Path("big.txt")), out.find("Installing " + Path("last.txt"))) << out;
}

TEST(PackageResources, MissingResourceNamesTheFailedCall) {
    try {
        // There is no resource 999, so the failure must name FindResourceA together with the
        // Windows description of the error.
        LoadResourceData(999, "BINARY");
        FAIL() << "resource 999 found";
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()), "FindResourceA() failed: " + DescribeWindowsError(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
}

TEST(PackageResources, TextResourceHoldsEveryByte) {
    const std::string expected = ReadFile(kFixtures + "\\text.rtf");
    // The fixture holds a zero byte, so a loader that stopped at the first zero would return less
    // than the whole file.
    ASSERT_NE(expected.find('\0'), std::string::npos);
    EXPECT_EQ(LoadTextResource(RichText), expected);
}

// Reuses PackageWriter only for its fresh target folder and Path.
class PackageZlibResource : public PackageWriter {};

TEST_F(PackageZlibResource, ReplacesTheWholeExistingFile) {
    const std::string target = Path("uninst.exe");
    // The old file is longer than the inflated content, so equality shows that the extraction
    // truncates it.
    WriteFileText(target, std::string(300000, 'x'));  // longer than the inflated content
    ExtractZlibResource(target, ZlibGood);
    EXPECT_EQ(ReadFile(target), ReadFile(kFixtures + "\\expected\\zlib_plain.bin"));
}

TEST_F(PackageZlibResource, DamagedChecksumPassesTheLibraryErrorThrough) {
    try {
        // The damaged Adler-32 check is reported with Crypto++'s own text, thrown as a
        // CryptoPP::Exception and not wrapped in an InstallError.
        ExtractZlibResource(Path("uninst.exe"), ZlibBadAdler);
        FAIL() << "damaged stream accepted";
    } catch (const CryptoPP::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "ZlibDecompressor: ADLER32 check error");
    }
}

TEST_F(PackageZlibResource, UnwritableTargetPassesTheLibraryErrorThrough) {
    // The folder is missing, so the FileSink open text with the target path comes through
    // unchanged.
    const std::string target = Path("missing\\uninst.exe");
    try {
        ExtractZlibResource(target, ZlibGood);
        FAIL() << "wrote into a missing folder";
    } catch (const CryptoPP::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "FileSink: error opening file for writing: " + target);
    }
}

}  // namespace
