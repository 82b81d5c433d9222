// Inputs no release should meet, each ending with a clear message and the
// machine as it was: an installer file cut short or empty, a stamped
// installer whose package is damaged or names a file outside the install
// directory (built by badinputs/make_bad_installers.py), a command line near
// the system's limit, a settings path with quotes, a target on a drive that
// does not exist, on a disk that fills up, and below a read-only folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

const std::vector<std::string> kIntegrityLines = {
    "Installer integrity check failed: this distributable appears to have been",
    "damaged during transmission or in the process of being stored to your hard",
    "drive. Please try again with a freshly downloaded copy.",
};

std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

bool HasLine(const RunResult& r, const std::string& wanted)
{
    for (const std::string& line : r.OutLines()) {
        if (line == wanted)
            return true;
    }
    return false;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = e2e::ScratchDir(std::string("BadInput-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        dir_ = root_ + "\\Vantrel-Bad";
        Cleanup();
        before_ = Machine();
    }

    void TearDown() override
    {
        Cleanup();
        e2e::RemoveTree(root_);
    }

    static void Cleanup()
    {
        e2e::DeleteRegTree(kUninstallKey + "\\Vantrel-Bad");
        e2e::RemoveTree(e2e::ProgramsFolder() + "\\Corvane Vantrel-Bad");
        e2e::RemoveTree(AdminToolsFolder() + "\\Vantrel-Bad Control Panel.lnk");
    }

    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap =
            e2e::TakeSnapshot({root_, e2e::ProgramsFolder(), AdminToolsFolder()}, {kUninstallKey, kSessionManager});
        e2e::AddServices(snap);
        return snap;
    }

    // A copy of the installer in the test's folder, cut to size bytes.
    std::string CutCopy(size_t size) const
    {
        std::string bytes = e2e::ReadWholeFile(e2e::InstallerPath());
        EXPECT_GT(bytes.size(), size);
        const std::string path = root_ + "\\cut\\VantrelInstaller.exe";
        CreateDirectoryA((root_ + "\\cut").c_str(), nullptr);
        e2e::WriteWholeFile(path, bytes.substr(0, size));
        return path;
    }

    // The machine besides the copies and logs the test put into its folder.
    void ExpectMachineAsBefore()
    {
        e2e::RemoveTree(root_ + "\\cut");
        e2e::RemoveTree(LogDir());
        EXPECT_EQ("", e2e::Differences(before_, Machine()));
    }

    std::string Options() const { return "-installDir=\"" + dir_ + "\" -acceptEULA"; }

    // Where the sample product's programs record their command lines.
    std::string LogDir() const { return root_ + "\\log"; }
    std::vector<std::pair<std::string, std::string>> LogEnv() const { return {{"VANTREL_SAMPLE_LOG_DIR", LogDir()}}; }

    std::string root_, dir_;
    e2e::Snapshot before_;
};

// A file cut short is either refused by the system's loader (sections that
// end past the end of the file; Windows error 193, not a valid program) or,
// should a loader take it, by the integrity check with exit 90. An empty file
// is never started. Either way nothing is installed.
TEST_F(BadInput, InstallerFileCutShortOrEmptyInstallsNothing)
{
    const size_t full = e2e::ReadWholeFile(e2e::InstallerPath()).size();
    for (size_t size : {full - 1, full / 2, size_t{4096}, size_t{0}}) {
        SCOPED_TRACE(size);
        const std::string copy = CutCopy(size);
        try {
            const RunResult r = e2e::Run(copy, Options());
            EXPECT_EQ(90u, r.exitCode) << r.out;
            EXPECT_EQ(kIntegrityLines, r.OutLines());
        } catch (const std::exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(": error 193")) << e.what();
        }
        EXPECT_FALSE(e2e::DirExists(dir_));
    }
    ExpectMachineAsBefore();
}

// The package passes the integrity check (it was restamped) but its LZMA
// data is damaged: the decoder fails cleanly and the files written before go.
TEST_F(BadInput, DamagedAndRestampedPackageRollsBack)
{
    const RunResult r = e2e::Run(e2e::BuildPath("bad-installers\\damaged-package.exe"), Options());
    EXPECT_EQ(150u, r.exitCode) << r.out;
    ASSERT_FALSE(r.OutLines().empty());
    EXPECT_EQ(0u, r.OutLines().back().find("std::exception caught: LzmaDecode() failed: error ")) << r.out;
    EXPECT_TRUE(HasLine(r, "Rollback: removing previously created " + dir_)) << r.out;
    ExpectMachineAsBefore();
}

// A file name that climbs out of the install directory is refused before
// anything is written there; the file written before it goes.
TEST_F(BadInput, PackageNameLeavingTheInstallDirectoryIsRefused)
{
    const RunResult r = e2e::Run(e2e::BuildPath("bad-installers\\escaping-names.exe"), Options());
    EXPECT_EQ(150u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "std::exception caught: WriteFilesFromLzmaStream::ProcessData() - file name "
                           "'..\\escape.txt' is outside the target directory"))
        << r.out;
    EXPECT_TRUE(HasLine(r, "Rollback: removing previously created " + dir_ + "\\inside.txt")) << r.out;
    EXPECT_FALSE(e2e::FileExists(root_ + "\\escape.txt"));
    ExpectMachineAsBefore();
}

// Close to the 32767 characters Windows allows: an unknown option that long
// is reported in full like any other, with the usage text.
TEST_F(BadInput, CommandLineNearTheSystemLimitIsParsedAndRefused)
{
    const std::string value(32000, 'x');
    const RunResult r = e2e::Run(e2e::InstallerPath(), Options() + " -bogus=" + value);
    EXPECT_EQ(201u, r.exitCode);
    EXPECT_TRUE(HasLine(r, "Invalid command parameter: -bogus=" + value + ".")) << r.out.substr(0, 400);
    ExpectMachineAsBefore();
}

// No file name holds a double quote, and QuoteArgument escapes a quote with
// a backslash but leaves a backslash before it as it is: a backslash and a
// quote in the value became two backslashes and a quote in the server's
// command line, which end the quoted value there, and what followed reached
// the server as options of its own (the second case). Such a path is refused
// as a command-line error before anything is done.
TEST_F(BadInput, SettingsPathWithAQuoteIsRefusedBeforeAnythingIsDone)
{
    struct QuoteCase {
        const char* argument;
        const char* value;
    };
    const QuoteCase cases[] = {
        {"\"-settings=C:\\my cfg\\\"a\\\".vrs\"", "C:\\my cfg\"a\".vrs"},
        {"\"-settings=C:\\cfg\\\\\\\" -injected=1 \\\\\\\"x.vrs\"", "C:\\cfg\\\" -injected=1 \\\"x.vrs"},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.argument);
        const RunResult r = e2e::Run(e2e::InstallerPath(), Options() + " " + c.argument, LogEnv());
        EXPECT_EQ(201u, r.exitCode) << r.out;
        const std::vector<std::string> lines = r.OutLines();
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(std::string("Invalid settings file path '") + c.value + "': a file path cannot hold a double quote.",
                  lines[0]);
        EXPECT_EQ("", lines[1]);
        EXPECT_TRUE(HasLine(r, "Usage (unattended mode only):")) << r.out;
        EXPECT_FALSE(e2e::FileExists(LogDir() + "\\started.log")) << "the server was started";
        EXPECT_FALSE(e2e::DirExists(dir_));
    }
    ExpectMachineAsBefore();
}

// A settings path with blanks and apostrophes, and no quote, reaches the
// server whole as one argument. The server's failure then rolls everything
// back.
TEST_F(BadInput, SettingsPathWithBlanksReachesTheServerAsOneArgument)
{
    const std::string path = "C:\\my cfg\\it's a site.vrs";
    auto env = LogEnv();
    env.push_back({"VANTREL_SAMPLE_INSTALL_EXIT", "3"});
    const RunResult r = e2e::Run(e2e::InstallerPath(), Options() + " \"-settings=" + path + "\"", env);
    EXPECT_EQ(3u, r.exitCode) << r.out;

    std::string serverLine;
    const std::string log = e2e::ReadWholeFile(LogDir() + "\\started.log");
    for (size_t at = 0; (at = log.find("Vantrel.exe: ", at)) != std::string::npos; at += 13) {
        const std::string line = log.substr(at + 13, log.find("\r\n", at) - at - 13);
        if (line.find(" -install") != std::string::npos)
            serverLine = line;
    }
    ASSERT_FALSE(serverLine.empty()) << log;
    int count = 0;
    const std::wstring wide(serverLine.begin(), serverLine.end());
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(nullptr, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = argv[i];
        arguments.push_back(std::string(argument.begin(), argument.end()));
    }
    LocalFree(argv);
    EXPECT_EQ((std::vector<std::string>{"-install", "-settingsFile=" + path}), arguments) << serverLine;
    ExpectMachineAsBefore();
}

// A drive letter that no drive has: the directory step says why and nothing
// is left anywhere.
TEST_F(BadInput, TargetOnADriveThatDoesNotExistEndsWith102)
{
    char letter = 0;
    const DWORD drives = GetLogicalDrives();
    for (char c = 'R'; c <= 'Y' && letter == 0; ++c) {
        if (!(drives & (1u << (c - 'A'))))
            letter = c;
    }
    ASSERT_NE(0, letter) << "every drive letter from R to Y is taken";
    const std::string target = std::string(1, letter) + ":\\Vantrel-Bad";
    const RunResult r = e2e::Run(e2e::InstallerPath(), "-installDir=\"" + target + "\" -acceptEULA");
    EXPECT_EQ(102u, r.exitCode) << r.out;
    EXPECT_EQ(0u, r.OutLines().empty() ? 1 : r.OutLines().back().find("Unable to create target directory '" + target +
                                                                        "': "))
        << r.out;
    ExpectMachineAsBefore();
}

// Everything on a drive but its root, as snapshot entries with paths
// relative to the root ("dir Parent").
std::vector<std::string> DriveContents(const e2e::HostDrive& drive)
{
    std::vector<std::string> contents;
    for (const auto& entry : e2e::TakeSnapshot({drive.Root()}, {}).entries) {
        std::string name = entry.first;
        const size_t root = name.find(drive.Root());
        if (root == std::string::npos)
            continue;
        const size_t rest = name.find_first_not_of('\\', root + drive.Root().size());
        if (rest != std::string::npos)
            contents.push_back(name.substr(0, root) + name.substr(rest));
    }
    return contents;
}

// A disk that fills up while the package is written: the writer names the
// file it could not write, and the rollback removes the files written before
// it, the partly written one and the directory, so the drive is as empty as
// before.
TEST_F(BadInput, DiskFullPartWayThroughThePackageRollsBack)
{
    // 100 KiB: the sample's first files fit, the next one does not.
    e2e::HostDrive drive('Q', 100, {}, false);
    if (!drive.Ready())
        GTEST_SKIP() << drive.Why();
    const std::string target = drive.Root() + "Vantrel-Bad";
    const RunResult r = e2e::Run(e2e::InstallerPath(), "-installDir=\"" + target + "\" -acceptEULA");
    EXPECT_EQ(150u, r.exitCode) << r.out;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    const std::string failure = "std::exception caught: Error writing to target installation file '" + target + "\\";
    EXPECT_EQ(0u, lines.back().find(failure)) << r.out;
    EXPECT_NE(std::string::npos, lines.back().find("' - WriteFile() ")) << r.out;

    int written = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 11, "Installing ") == 0) {
            ++written;
            EXPECT_TRUE(HasLine(r, "Rollback: removing previously created " + line.substr(11))) << r.out;
        }
    }
    EXPECT_GE(written, 2) << "the disk was full before the package began";
    EXPECT_TRUE(HasLine(r, "Rollback: removing previously created " + target)) << r.out;
    EXPECT_EQ(std::vector<std::string>{}, DriveContents(drive));
    ExpectMachineAsBefore();
}

// Wine running as root ignores file permissions, but a read-only file
// system refuses for real: the directory step reports the system's reason
// and ends with 102, and nothing is changed.
TEST_F(BadInput, InstallDirectoryBelowAReadOnlyFolderEndsWith102)
{
    e2e::HostDrive drive('P', 64, {"Parent"}, true);
    if (!drive.Ready())
        GTEST_SKIP() << drive.Why();
    const std::string target = drive.Root() + "Parent\\Vantrel-Bad";
    const RunResult r = e2e::Run(e2e::InstallerPath(), "-installDir=\"" + target + "\" -acceptEULA");
    EXPECT_EQ(102u, r.exitCode) << r.out;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    const std::string message = "Unable to create target directory '" + target + "': ";
    EXPECT_EQ(0u, lines.back().find(message)) << r.out;
    EXPECT_GT(lines.back().size(), message.size()) << "no reason given";
    EXPECT_EQ(std::vector<std::string>{"dir Parent"}, DriveContents(drive));
    ExpectMachineAsBefore();
}

} // namespace
