// The log of a run (-log=PATH): the installer and the uninstaller append to
// it a header, every line of their standard output as they write it (what the
// programs they start print included) and their exit code. Each test runs the
// real programs on a site of its own and reads the log and the machine
// afterwards.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kInstallerHeader = "==== Corvane Vantrel 4.10 installer, ";
const std::string kUninstallerHeader = "==== Corvane Vantrel 4.10 uninstaller, ";

std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line)
            return i;
    }
    return std::string::npos;
}

size_t IndexOfStart(const std::vector<std::string>& lines, const std::string& start)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, start.size(), start) == 0)
            return i;
    }
    return std::string::npos;
}

// The server's install command while it runs: the sample server that an
// installer started.
HANDLE ServerInstallCommandProcess()
{
    std::vector<PROCESSENTRY32> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        processes.push_back(entry);
    CloseHandle(snapshot);
    for (const PROCESSENTRY32& server : processes) {
        if (lstrcmpiA(server.szExeFile, "Vantrel.exe") != 0)
            continue;
        for (const PROCESSENTRY32& parent : processes) {
            if (parent.th32ProcessID == server.th32ParentProcessID &&
                lstrcmpiA(parent.szExeFile, "VantrelInstaller.exe") == 0)
                return OpenProcess(SYNCHRONIZE, FALSE, server.th32ProcessID);
        }
    }
    return nullptr;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The log's lines between header and exit code are those the run printed,
// in the same order.
void ExpectPrintedLines(const std::vector<std::string>& log, const RunResult& r)
{
    EXPECT_EQ(e2e::WithoutComServerLines(e2e::LogBody(log)), e2e::WithoutComServerLines(r.OutLines())) << Joined(log);
}

// Each test has a named site of its own in a scratch folder, a folder for
// its logs there, and leaves the machine as it found it.
class RunLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseSite(std::string("Vantrel-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void UseSite(const std::string& site)
    {
        if (!root_.empty())
            e2e::RemoveTree(root_);
        site_ = site;
        root_ = e2e::ScratchDir(site_);
        dir_ = root_ + "\\" + site_;
        logs_ = root_ + "\\logs";
        CreateDirectoryA(logs_.c_str(), nullptr);
        key_ = kUninstallKey + "\\" + site_;
        startMenu_ = e2e::ProgramsFolder() + "\\Corvane " + site_;
        Cleanup();
    }

    void TearDown() override
    {
        Cleanup();
        e2e::RemoveTree(root_);
    }

    void Cleanup()
    {
        DeleteServicesUnder(dir_);
        e2e::DeleteRegTree(key_);
        e2e::RemoveTree(startMenu_);
        e2e::RemoveTree(AdminToolsFolder() + "\\" + site_ + " Control Panel.lnk");
        DeleteCfgManipClassKey();
        e2e::RemoveTree(dir_);
    }

    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap =
            e2e::TakeSnapshot({dir_, startMenu_, AdminToolsFolder()}, {key_, kUninstallKey});
        e2e::AddServices(snap);
        return snap;
    }

    std::string InstallArguments() const { return "-installDir=\"" + dir_ + "\" -acceptEULA"; }

    RunResult Install(const std::string& log, const Env& env = {}) const
    {
        return e2e::RunInstaller(InstallArguments() + (log.empty() ? "" : " -log=" + log), env);
    }

    // The removal as a person or a deployment tool runs it: the registered
    // string plus " -unat", from the install folder, so that the uninstaller
    // hands its work to a copy of itself.
    RunResult Remove(const std::string& options) const
    {
        std::string registered;
        EXPECT_TRUE(e2e::ReadRegString(key_, "UninstallString", registered));
        return e2e::RunCommandLine(registered + " -unat" + options, dir_);
    }

    e2e::PendingDeletionsKept pending_;
    std::string site_, root_, dir_, logs_, key_, startMenu_;
};

// The header of one run: program and version, the local time with its
// offset, the program file, the command line as given, Windows, the user,
// the mode.
void ExpectHeader(const std::vector<std::string>& log, size_t at, const std::string& program,
                  const std::string& commandLine, const char* mode)
{
    ASSERT_LT(at + 5, log.size());
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::regex first("==== Corvane Vantrel 4\\.10 " + program +
                           ", (\\d{4})-(\\d\\d)-(\\d\\d)T\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d");
    std::smatch date;
    ASSERT_TRUE(std::regex_match(log[at], date, first)) << log[at];
    EXPECT_EQ(std::stoi(date[1]), now.wYear) << log[at];
    EXPECT_EQ(log[at + 1].compare(0, 9, "Program: "), 0) << log[at + 1];
    EXPECT_EQ(log[at + 2], "Command line: " + e2e::Utf8FromAnsi(commandLine));
    OSVERSIONINFOA version = {sizeof version};
    GetVersionExA(&version);
    const std::string windows =
        "Windows: " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + ".";
    EXPECT_EQ(log[at + 3].compare(0, windows.size(), windows), 0) << log[at + 3];
    char user[256] = {};
    DWORD size = sizeof user;
    GetUserNameA(user, &size);
    const std::string userEnd = std::string("\\") + user;
    EXPECT_GT(log[at + 4].size(), userEnd.size()) << log[at + 4];
    EXPECT_EQ(log[at + 4].compare(0, 6, "User: "), 0) << log[at + 4];
    EXPECT_EQ(log[at + 4].substr(log[at + 4].size() - userEnd.size()), userEnd) << log[at + 4];
    EXPECT_EQ(log[at + 5], std::string("Mode: ") + mode);
}

TEST_F(RunLog, AnUnattendedInstallationAndItsRemovalAppendToOneLog)
{
    const e2e::Snapshot before = Machine();
    const std::string log = logs_ + "\\fleet.log";
    const RunResult install = Install(log);
    ASSERT_EQ(0u, install.exitCode) << install.out;
    EXPECT_TRUE(e2e::FileExists(dir_ + "\\Vantrel.exe"));

    bool bom = false;
    std::vector<std::string> lines = e2e::ReadLogLines(log, &bom);
    EXPECT_TRUE(bom) << "a new log starts with the byte order mark";
    ExpectHeader(lines, 0, "installer", "\"" + e2e::InstallerPath() + "\" " + InstallArguments() + " -log=" + log,
                 "unattended");
    ExpectPrintedLines(lines, install);
    EXPECT_EQ(e2e::LogExitLines(lines), std::vector<std::string>{"==== Exit code 0"});
    EXPECT_EQ(lines.back(), "==== Exit code 0");
    // What the installer's programs print is in its place among the lines.
    const size_t service = IndexOf(lines, "Vantrel.exe: \"" + dir_ + "\\Vantrel.exe\" -service");
    const size_t server = IndexOf(lines, "Vantrel.exe: \"" + dir_ + "\\Vantrel.exe\" -install");
    ASSERT_NE(std::string::npos, service) << Joined(lines);
    ASSERT_NE(std::string::npos, server) << Joined(lines);
    EXPECT_EQ(service, IndexOf(lines, "Registering service " + dir_ + "\\Vantrel.exe") + 1) << Joined(lines);
    EXPECT_EQ(server + 1, IndexOf(lines, "Corvane Vantrel 4.10 installation completed.")) << Joined(lines);

    // The removal, relaunched from a copy of the uninstaller, goes on in the
    // same file: its first process, the copy's whole run, the first's end.
    const RunResult remove = Remove(" -log=" + log);
    EXPECT_EQ(0u, remove.exitCode) << remove.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000)) << remove.out;
    EXPECT_EQ("", e2e::Differences(before, Machine())) << remove.out;

    lines = e2e::ReadLogLines(log, &bom);
    EXPECT_TRUE(bom);
    const size_t removal = IndexOfStart(lines, kUninstallerHeader);
    ASSERT_NE(std::string::npos, removal) << Joined(lines);
    ExpectHeader(lines, removal, "uninstaller",
                 "\"" + dir_ + "\\uninst.exe\" " + site_ + "  -unat -log=" + log, "unattended");
    const std::vector<std::string> removalLines(lines.begin() + removal, lines.end());
    const std::vector<std::string> headers = e2e::LogHeaders(removalLines);
    ASSERT_EQ(2u, headers.size()) << Joined(lines);
    EXPECT_EQ(headers[1].compare(0, kUninstallerHeader.size(), kUninstallerHeader), 0) << headers[1];
    EXPECT_EQ(e2e::LogExitLines(lines),
              (std::vector<std::string>{"==== Exit code 0", "==== Exit code 0", "==== Exit code 0"}));
    ExpectPrintedLines(removalLines, remove);
    EXPECT_NE(std::string::npos, IndexOf(lines, "Vantrel.exe: \"" + dir_ + "\\Vantrel.exe\" /unregserver"))
        << Joined(lines);
    EXPECT_NE(std::string::npos, IndexOf(lines, "Corvane " + site_ + " 4.10 (remove only) uninstallation completed."))
        << Joined(lines);
}

// The upgrade runs the installed site's uninstaller (registered from 4.07
// on, a copy of the carried one before): its lines, and its relaunched
// copy's, come in order between the installer's; and the installer's output
// is the same with a log as without.
TEST_F(RunLog, AnUpgradeLogsTheOldUninstallersLinesInOrder)
{
    ASSERT_EQ(0u, Install("").exitCode);
    for (const char* version : {"4.10", "4.06"}) {
        SCOPED_TRACE(version);
        e2e::WriteRegString(key_, "Version", version);
        const std::string log = logs_ + "\\upgrade-" + version + ".log";
        const RunResult upgrade = Install(log);
        ASSERT_EQ(0u, upgrade.exitCode) << upgrade.out;

        const std::vector<std::string> lines = e2e::ReadLogLines(log);
        ExpectPrintedLines(lines, upgrade);
        EXPECT_EQ(e2e::LogExitLines(lines), std::vector<std::string>{"==== Exit code 0"});
        const size_t uninstalling =
            IndexOf(lines, "Uninstalling the existing " + site_ + " " + version + " installation");
        const size_t removed = IndexOf(lines, "Corvane " + site_ + " 4.10 (remove only) uninstallation completed.");
        const size_t unregistered = IndexOf(lines, "Vantrel.exe: \"" + dir_ + "\\Vantrel.exe\" /unregserver");
        const size_t installing = IndexOfStart(lines, "Installing ");
        ASSERT_NE(std::string::npos, uninstalling) << Joined(lines);
        EXPECT_LT(uninstalling, unregistered) << Joined(lines);
        EXPECT_LT(unregistered, removed) << Joined(lines);
        EXPECT_NE(std::string::npos, removed) << Joined(lines);
        EXPECT_LT(removed, installing) << Joined(lines);

        e2e::WriteRegString(key_, "Version", version);
        const RunResult withoutLog = Install("");
        ASSERT_EQ(0u, withoutLog.exitCode) << withoutLog.out;
        // The same lines; those of the COM server name the command line and
        // the uninstaller's temporary copy, which differ from run to run.
        EXPECT_EQ(e2e::WithoutComServerLines(withoutLog.OutLines()), e2e::WithoutComServerLines(upgrade.OutLines()));
    }
}

TEST_F(RunLog, AFailingInstallationLogsItsRollback)
{
    const e2e::Snapshot before = Machine();
    const std::string log = logs_ + "\\failed.log";
    const RunResult r = Install(log, {{"VANTREL_SAMPLE_INSTALL_EXIT", "3"}});
    EXPECT_EQ(3u, r.exitCode) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine())) << r.out;

    const std::vector<std::string> lines = e2e::ReadLogLines(log);
    ExpectPrintedLines(lines, r);
    EXPECT_FALSE(r.RollbackLines().empty()) << r.out;
    EXPECT_NE(std::string::npos, IndexOf(lines, "Rollback: removing previously created " + dir_)) << Joined(lines);
    EXPECT_EQ(lines.back(), "==== Exit code 3");
}

// A processor fault in the installer's own code unwinds and rolls back; one
// in a system DLL ends the run there and then. Either way the log keeps every
// line and the exit code.
TEST_F(RunLog, AFaultKeepsEveryLineAndTheExitCode)
{
    for (const char* fault : {"access@line:Installing ", "system@line:Installing "}) {
        SCOPED_TRACE(fault);
        const std::string log = logs_ + "\\fault.log";
        DeleteFileA(log.c_str());
        const RunResult r = e2e::Run(e2e::BuildPath("VantrelFaultyInstaller.exe"), InstallArguments() + " -log=" + log,
                                     {{"VANTREL_TEST_FAULT", fault}});
        EXPECT_EQ(150u, r.exitCode) << r.out;
        const std::vector<std::string> lines = e2e::ReadLogLines(log);
        ExpectPrintedLines(lines, r);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "std::exception caught: EXCEPTION_ACCESS_VIOLATION") << Joined(lines);
        EXPECT_EQ(lines.back(), "==== Exit code 150");
        Cleanup();
    }
}

// Ended from outside while the server's install command runs: the log holds
// every line written up to then, the install command's own included, and no
// end.
TEST_F(RunLog, ARunEndedFromOutsideKeepsItsLinesUpToThatPoint)
{
    const std::string log = logs_ + "\\cut.log";
    const std::string readyName = "VantrelRunLogCutReady", gateName = "VantrelRunLogCutGate";
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, gateName.c_str());
    ASSERT_TRUE(ready && gate);
    SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_READY", readyName.c_str());
    SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_GATE", gateName.c_str());
    std::vector<std::string> lines;
    HANDLE server = nullptr;
    {
        e2e::Background installer(e2e::InstallerPath(), InstallArguments() + " -log=" + log);
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_READY", nullptr);
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_GATE", nullptr);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 60000));
        const std::string serverLine = "Vantrel.exe: \"" + dir_ + "\\Vantrel.exe\" -install";
        for (int i = 0; i < 100 && IndexOf(lines, serverLine) == std::string::npos; ++i) {
            Sleep(50);
            lines = e2e::ReadLogLines(log);
        }
        EXPECT_NE(std::string::npos, IndexOf(lines, serverLine)) << Joined(lines);
        server = ServerInstallCommandProcess();
    }  // ended here
    SetEvent(gate);
    EXPECT_NE(nullptr, server);
    if (server) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 30000));
        CloseHandle(server);
    }
    CloseHandle(ready);
    CloseHandle(gate);

    const std::vector<std::string> after = e2e::ReadLogLines(log);
    EXPECT_EQ(after, lines) << "nothing came after the end";
    EXPECT_EQ(e2e::LogHeaders(after).size(), 1u) << Joined(after);
    EXPECT_TRUE(e2e::LogExitLines(after).empty()) << Joined(after);
    const std::vector<std::string> body = e2e::LogBody(after);
    ASSERT_GE(body.size(), 3u) << Joined(after);
    EXPECT_EQ(body[body.size() - 2], "Registering uninstaller") << Joined(after);
    EXPECT_NE(std::string::npos, IndexOfStart(body, "Installing " + dir_ + "\\")) << Joined(after);

    // What the cut left behind goes the way the product documents.
    const RunResult remove = Remove("");
    EXPECT_EQ(0u, remove.exitCode) << remove.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000)) << remove.out;
}

// A log that cannot be opened for appending is a command-line error before
// anything is done, in either program and either mode.
TEST_F(RunLog, ALogThatCannotBeOpenedIs201AndChangesNothing)
{
    // A log that a collector holds without sharing it for writing.
    const std::string held = logs_ + "\\held.log";
    e2e::WriteWholeFile(held, "kept\r\n");
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    const struct {
        const char* what;
        std::string option;
        std::string firstLine;  // the whole line, or its start up to the system's text
    } cases[] = {
        {"a folder that does not exist", "-log=" + logs_ + "\\missing\\x.log",
         "Cannot open the log file '" + logs_ + "\\missing\\x.log' for appending: Windows error 3: "},
        {"a folder", "-log=" + logs_, "Cannot open the log file '" + logs_ + "' for appending: Windows error 5: "},
        {"a file held by another program", "-log=" + held,
         "Cannot open the log file '" + held + "' for appending: Windows error 32: "},
        {"no file", "-log=", "Cannot open the log file '' for appending: Windows error "},
        {"no value", "-log", "Invalid command parameter: -log."},
    };
    const e2e::Snapshot before = Machine();
    const e2e::Snapshot logsBefore = e2e::TakeSnapshot({logs_}, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = e2e::RunInstaller(InstallArguments() + " " + c.option);
        EXPECT_EQ(201u, r.exitCode) << r.out;
        const std::vector<std::string> out = r.OutLines();
        ASSERT_GE(out.size(), 3u) << r.out;
        EXPECT_EQ(out[0].compare(0, c.firstLine.size(), c.firstLine), 0) << r.out;
        EXPECT_EQ(out[1], "");
        EXPECT_EQ(out[2], "This program will install Corvane Vantrel 4.10");
        EXPECT_EQ("", e2e::Differences(before, Machine()));
        EXPECT_EQ("", e2e::Differences(logsBefore, e2e::TakeSnapshot({logs_}, {})));
    }

    // The uninstaller: nothing of the installed site goes.
    ASSERT_EQ(0u, Install("").exitCode);
    const e2e::Snapshot installed = Machine();
    const RunResult r = Remove(" -log=" + logs_ + "\\missing\\u.log");
    EXPECT_EQ(201u, r.exitCode) << r.out;
    EXPECT_EQ(r.OutLines().at(0).compare(0, 26, "Cannot open the log file '"), 0) << r.out;
    EXPECT_EQ("", e2e::Differences(installed, Machine())) << r.out;
    CloseHandle(holder);
}

// Paths with characters beyond ASCII reach the log as UTF-8, whatever code
// page the console has, the log's own name included.
TEST_F(RunLog, NonAsciiTextIsWrittenAsUtf8)
{
    UseSite("Vantrel-Caf\xE9 \xA7" "1");
    const std::string log = logs_ + "\\journal-\xE9t\xE9.log";
    const RunResult r = Install("\"" + log + "\"");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    const std::vector<std::string> lines = e2e::ReadLogLines(log);
    ASSERT_GT(lines.size(), 2u) << log;
    const std::string commandLine = "\"" + e2e::InstallerPath() + "\" " + InstallArguments() + " -log=\"" + log + "\"";
    EXPECT_EQ(lines[2], "Command line: " + e2e::Utf8FromAnsi(commandLine));
    const std::string installing = "Installing " + e2e::Utf8FromAnsi(dir_) + "\\Vantrel.exe";
    EXPECT_NE(std::string::npos, IndexOf(lines, installing)) << Joined(lines);
    const std::string shortcut =
        "Creating shortcut " + e2e::Utf8FromAnsi(startMenu_) + "\\Uninstall " + e2e::Utf8FromAnsi(site_) + ".lnk";
    EXPECT_NE(std::string::npos, IndexOf(lines, shortcut)) << Joined(lines);
    EXPECT_EQ(std::string::npos, Joined(lines).find('\xE9')) << "no ANSI byte left";
    EXPECT_EQ(lines.back(), "==== Exit code 0");
}

}  // namespace
