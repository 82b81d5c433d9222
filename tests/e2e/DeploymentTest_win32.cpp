// Deployment on many machines: the commands that README.md gives to fleet
// tools (Ansible, PowerShell, Intune, Configuration Manager), run here as they
// stand there, from the folder that holds the installer: the unattended
// install, the detection query, the query of the removal command and the
// removal itself. Each command must appear in README.md word for word, so the
// text and what is tested cannot drift apart.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kEntry = kUninstallKey + "\\Vantrel-Fleet";
const std::string kInstallDir = "C:\\Program Files\\Vantrel-Fleet";

// As README.md shows them.
const std::string kInstall = "VantrelInstaller.exe -site=Vantrel-Fleet -acceptEULA";
const std::string kDetect =
    "reg query \"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel-Fleet\" /v Version /reg:32";
const std::string kQueryRemoval =
    "reg query \"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel-Fleet\" /v UninstallString /reg:32";
const std::string kRemove = "\"C:\\Program Files\\Vantrel-Fleet\\uninst.exe\" Vantrel-Fleet  -unat";
// The same with a log in the folder each fleet tool collects.
const std::string kIntuneLogs = "C:\\ProgramData\\Microsoft\\IntuneManagementExtension\\Logs";
const std::string kConfigMgrLogs = "C:\\Windows\\CCM\\Logs";
const std::string kInstallIntune = kInstall + " -log=" + kIntuneLogs + "\\VantrelInstaller.log";
const std::string kRemoveIntune = kRemove + " -log=" + kIntuneLogs + "\\VantrelInstaller.log";
const std::string kInstallConfigMgr = kInstall + " -log=" + kConfigMgrLogs + "\\VantrelInstaller.log";
const std::string kRemoveConfigMgr = kRemove + " -log=" + kConfigMgrLogs + "\\VantrelInstaller.log";
// What the queries print for an installed site, as README.md shows it.
const std::string kDetectedLine = "    Version    REG_SZ    4.10";
const std::string kRemovalLine =
    "    UninstallString    REG_SZ    \"C:\\Program Files\\Vantrel-Fleet\\uninst.exe\" Vantrel-Fleet ";

bool HasLine(const RunResult& r, const std::string& line)
{
    for (const std::string& l : r.OutLines())
        if (l == line)
            return true;
    return false;
}

std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

class Deployment : public ::testing::Test {
protected:
    void SetUp() override { Cleanup(); }
    void TearDown() override { Cleanup(); }

    static void Cleanup()
    {
        DeleteServicesUnder(kInstallDir);
        e2e::DeleteRegTree(kEntry);
        e2e::RemoveTree(kInstallDir);
        e2e::RemoveTree(e2e::ProgramsFolder() + "\\Corvane Vantrel-Fleet");
        e2e::RemoveTree(AdminToolsFolder() + "\\Vantrel-Fleet Control Panel.lnk");
    }

    // What an installation of the site touches, except the maker's key
    // (installations create it and keep it) and the product's COM class,
    // which every site registers and which an earlier test may have left.
    static e2e::Snapshot Machine()
    {
        e2e::Snapshot snap =
            e2e::TakeSnapshot({kInstallDir, e2e::ProgramsFolder(), AdminToolsFolder()}, {kUninstallKey});
        e2e::AddServices(snap);
        return snap;
    }

    // Where a fleet tool starts the installer: the folder it was copied to.
    static RunResult Documented(const std::string& commandLine)
    {
        return e2e::RunCommandLine(commandLine, e2e::BuildPath(""));
    }
};

TEST_F(Deployment, EveryTestedCommandAndOutputStandsInTheReadmeAsWritten)
{
    const std::string readme = e2e::ReadWholeFile(E2E_README);
    ASSERT_FALSE(readme.empty()) << E2E_README;
    for (const std::string& text : {kInstall, kDetect, kQueryRemoval, kRemove, kDetectedLine, kRemovalLine,
                                    kInstallIntune, kRemoveIntune, kInstallConfigMgr, kRemoveConfigMgr})
        EXPECT_NE(std::string::npos, readme.find("\n    " + text + "\n")) << "not in README.md as a line of its own: "
                                                                         << text;
}

TEST_F(Deployment, InstallDetectAndRemoveWithTheDocumentedCommands)
{
    const e2e::Snapshot machine = Machine();
    RunResult before = Documented(kDetect);
    EXPECT_EQ(1u, before.exitCode) << "detected before the installation:\n" << before.out;

    RunResult install = Documented(kInstall);
    ASSERT_EQ(0u, install.exitCode) << install.out;
    EXPECT_TRUE(HasLine(install, "Corvane Vantrel 4.10 installation completed.")) << install.out;
    EXPECT_TRUE(e2e::FileExists(kInstallDir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(kInstallDir + "\\uninst.exe"));

    RunResult detect = Documented(kDetect);
    EXPECT_EQ(0u, detect.exitCode) << detect.out;
    EXPECT_TRUE(HasLine(detect, kDetectedLine)) << detect.out;

    // The documented removal command is the registered one plus " -unat".
    RunResult query = Documented(kQueryRemoval);
    EXPECT_EQ(0u, query.exitCode) << query.out;
    EXPECT_TRUE(HasLine(query, kRemovalLine)) << query.out;
    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(kEntry, "UninstallString", registered));
    EXPECT_EQ(kRemove, registered + " -unat");

    RunResult remove = Documented(kRemove);
    EXPECT_EQ(0u, remove.exitCode) << remove.out;
    // Started from the install folder, the uninstaller works from a copy; its
    // own file and the folder go a moment after the first process has ended.
    EXPECT_TRUE(e2e::WaitUntilGone(kInstallDir, 10000)) << remove.out;
    EXPECT_EQ("", e2e::Differences(machine, Machine())) << remove.out;
    EXPECT_EQ(std::string::npos, RegisteredCfgManipServer().find(kInstallDir)) << RegisteredCfgManipServer();

    RunResult after = Documented(kDetect);
    EXPECT_EQ(1u, after.exitCode) << "still detected after the removal:\n" << after.out;
    EXPECT_FALSE(HasLine(after, kDetectedLine)) << after.out;
}

// A fleet client has its tool's log folder; the test makes what is missing
// of it and takes away what it made, and the log file is put back as it was.
class ToolLogFolder {
public:
    explicit ToolLogFolder(const std::string& folder) : m_folder(folder)
    {
        for (size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
            const std::string part = folder.substr(0, at);
            if (CreateDirectoryA(part.c_str(), nullptr))
                m_made.push_back(part);
            if (at == std::string::npos)
                break;
        }
        m_hadLog = e2e::FileExists(Log());
        m_oldLog = e2e::ReadWholeFile(Log());
        DeleteFileA(Log().c_str());
    }
    ~ToolLogFolder()
    {
        DeleteFileA(Log().c_str());
        if (m_hadLog)
            e2e::WriteWholeFile(Log(), m_oldLog);
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
            RemoveDirectoryA(made->c_str());
    }
    std::string Log() const { return m_folder + "\\VantrelInstaller.log"; }

private:
    std::string m_folder;
    std::vector<std::string> m_made;
    bool m_hadLog = false;
    std::string m_oldLog;
};

// The recipes with a log: the installation and the removal append their
// runs to the same file in the folder the tool collects.
TEST_F(Deployment, TheFleetRecipesLogTheInstallationAndTheRemovalIntoOneFile)
{
    const struct {
        const char* tool;
        std::string folder, install, remove;
    } recipes[] = {
        {"Intune", kIntuneLogs, kInstallIntune, kRemoveIntune},
        {"Configuration Manager", kConfigMgrLogs, kInstallConfigMgr, kRemoveConfigMgr},
    };
    for (const auto& recipe : recipes) {
        SCOPED_TRACE(recipe.tool);
        ToolLogFolder logs(recipe.folder);
        RunResult install = Documented(recipe.install);
        ASSERT_EQ(0u, install.exitCode) << install.out;
        EXPECT_TRUE(HasLine(Documented(kDetect), kDetectedLine));
        RunResult remove = Documented(recipe.remove);
        EXPECT_EQ(0u, remove.exitCode) << remove.out;
        EXPECT_TRUE(e2e::WaitUntilGone(kInstallDir, 10000)) << remove.out;

        const std::vector<std::string> lines = e2e::ReadLogLines(logs.Log());
        const std::vector<std::string> headers = e2e::LogHeaders(lines);
        ASSERT_EQ(3u, headers.size()) << "the installer, the uninstaller and its copy";
        EXPECT_EQ(headers[0].compare(0, 37, "==== Corvane Vantrel 4.10 installer, "), 0) << headers[0];
        EXPECT_EQ(headers[1].compare(0, 39, "==== Corvane Vantrel 4.10 uninstaller, "), 0) << headers[1];
        EXPECT_EQ(e2e::LogExitLines(lines),
                  (std::vector<std::string>{"==== Exit code 0", "==== Exit code 0", "==== Exit code 0"}));
        const std::vector<std::string> body = e2e::LogBody(lines);
        EXPECT_NE(body.end(), std::find(body.begin(), body.end(), "Corvane Vantrel 4.10 installation completed."));
        EXPECT_NE(body.end(), std::find(body.begin(), body.end(),
                                        "Corvane Vantrel-Fleet 4.10 (remove only) uninstallation completed."));
    }
}

// Run again where the site is installed, the install command replaces the
// installation through its registered uninstaller and succeeds; what the
// product created in the folder meanwhile stays.
TEST_F(Deployment, TheInstallCommandOnAnInstalledSiteReplacesIt)
{
    RunResult first = Documented(kInstall);
    ASSERT_EQ(0u, first.exitCode) << first.out;
    e2e::WriteWholeFile(kInstallDir + "\\hostkey.pem", "host key");

    RunResult again = Documented(kInstall);
    EXPECT_EQ(0u, again.exitCode) << again.out;
    EXPECT_TRUE(HasLine(again, "Uninstalling the existing Vantrel-Fleet 4.10 installation")) << again.out;
    EXPECT_TRUE(HasLine(again, "Corvane Vantrel 4.10 installation completed.")) << again.out;
    EXPECT_EQ("host key", e2e::ReadWholeFile(kInstallDir + "\\hostkey.pem"));
    EXPECT_TRUE(e2e::FileExists(kInstallDir + "\\Vantrel.exe"));
    EXPECT_TRUE(HasLine(Documented(kDetect), kDetectedLine));

    RunResult remove = Documented(kRemove);
    EXPECT_EQ(0u, remove.exitCode) << remove.out;
    EXPECT_TRUE(e2e::WaitUntilGone(kInstallDir + "\\uninst.exe", 10000)) << remove.out;
    EXPECT_EQ(1u, Documented(kDetect).exitCode);
}

} // namespace
