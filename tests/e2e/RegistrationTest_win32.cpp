// The service and the configuration COM server of a real installation: both
// registered for real (the service control manager, the COM class), their
// failures unattended with and without -force, and the rollbacks that follow,
// compared with the machine as it was before (files, registry, services).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

// Parent of every site's Uninstall entry. Cleanup deletes only the subkey named by the site, but
// Machine snapshots the whole key, so an entry left by any run shows up as a difference.
const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Snapshotted before and after each run, so any value the installation or its rollback leaves
// under this key counts as a difference.
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Full path of the COM class key, so it can be snapshotted together with the other registry keys.
const std::string kClassKey = std::string("HKEY_LOCAL_MACHINE\\") + VANTREL_CFGMANIP_CLASS_KEY;

using Env = std::vector<std::pair<std::string, std::string>>;
// Each pair is added to the installer's environment and turns on one failure in the sample
// product. On its own this one ends the run with 110, and the COM one with 111.
const std::pair<std::string, std::string> kServiceExitsWithOne{"VANTREL_SAMPLE_SERVICE_EXIT", "1"};
const std::pair<std::string, std::string> kComServerRefusesToLoad{"VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", "1"};
// The value is the exit code of the failing server install command, and the whole run then ends
// with it: both tests that use it expect 3.
const std::pair<std::string, std::string> kServerInstallExitsWith3{"VANTREL_SAMPLE_INSTALL_EXIT", "3"};

std::string Token(const std::string& name, const std::string& value)
{
    // The leading space lets tokens be concatenated exactly as they follow one another in
    // UninstallParam. For example, Token("unregSvc", "C:\\d\\Vantrel.exe") gives `
    // "-unregSvc=C:\d\Vantrel.exe"`.
    return " \"-" + name + "=" + value + "\"";
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // Position 0 is always valid and the length is clamped to the text, so a text shorter than
    // start compares unequal instead of throwing.
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first so that text.size() - end.size() cannot wrap around when end is
    // the longer string.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The index of the first line that starts with the text; -1 when none does.
int LineIndex(const RunResult& r, const std::string& start)
{
    // Indices count output lines, which lets tests compare the order of two messages or read the
    // line right after a match.
    const std::vector<std::string> lines = r.OutLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(lines[i], start))
            return static_cast<int>(i);
    }
    return -1;
}

// Each test installs a site of its own into a scratch folder, with the
// sample product's start log in a scratch folder beside it, and removes
// everything an installation leaves: the files, the Start-menu folder, the
// Uninstall entry, the service and the COM class.
class Registration : public ::testing::Test {
protected:
    // Must run first in each test because it sets every path the other members use. It ends with
    // Cleanup, so leftovers of an interrupted earlier run are gone before a test takes its
    // before-snapshot.
    void UseSite(const std::string& scratch, const std::string& folderName, const std::string& site)
    {
        root_ = e2e::ScratchDir(scratch);
        logDir_ = e2e::ScratchDir(scratch + "Log");
        dir_ = root_ + "\\" + folderName;
        exe_ = dir_ + "\\Vantrel.exe";
        dll_ = dir_ + "\\VantrelCfgManip.dll";
        site_ = site;
        // The Start-menu folder is "Corvane " plus the site name: the site "Vantrel" gives
        // "<Programs>\Corvane Vantrel".
        startMenu_ = e2e::ProgramsFolder() + "\\Corvane " + site;
        Cleanup();
    }

    void TearDown() override
    {
        // The registrations are removed first, while root_ still holds the files they point at;
        // the trees themselves are removed afterwards.
        Cleanup();
        e2e::RemoveTree(root_);
        e2e::RemoveTree(logDir_);
    }

    void Cleanup()
    {
        e2e::DeleteRegTree(kUninstallKey + "\\" + site_);
        e2e::RemoveTree(startMenu_);
        DeleteServicesUnder(root_);
        DeleteCfgManipClassKey();
    }

    // Files under the scratch root and the Programs folder, the three registry keys, and the
    // service list. Tests compare a snapshot taken before the run with one taken after, and an
    // empty Differences string means nothing changed.
    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap =
            e2e::TakeSnapshot({root_, e2e::ProgramsFolder()}, {kUninstallKey, kSessionManager, kClassKey});
        e2e::AddServices(snap);
        return snap;
    }

    // env is taken by value, so the log-directory entry is appended without touching the caller's
    // list. With options "-force" the command line becomes -installDir="<dir>" -acceptEULA -force.
    RunResult Installer(const std::string& options, Env env = {}) const
    {
        // Sends the sample product's start log to logDir_, outside dir_. The first test checks
        // that no started.log appears in the install directory.
        env.push_back({"VANTREL_SAMPLE_LOG_DIR", logDir_});
        return e2e::RunInstaller(
            "-installDir=\"" + dir_ + "\" -acceptEULA" + (options.empty() ? "" : " " + options), env);
    }

    std::string Log() const { return e2e::ReadWholeFile(logDir_ + "\\started.log"); }

    std::string root_, logDir_, dir_, exe_, dll_, site_, startMenu_;
};

TEST_F(Registration, FullInstallationRegistersTheServiceAndTheComServer)
{
    UseSite("RegDefault", "Corvane Vantrel", "Vantrel");
    RunResult r = Installer("");
    ASSERT_EQ(0u, r.exitCode) << r.out;

    const int service = LineIndex(r, "Registering service " + exe_);
    const int server = LineIndex(r, "Registering server " + dll_);
    const int uninstaller = LineIndex(r, "Registering uninstaller");
    // A message that is missing gives -1, which breaks this chain. So the check requires all three
    // messages, in the order service, server, uninstaller.
    EXPECT_TRUE(service >= 0 && service < server && server < uninstaller) << r.out;

    const auto services = ServicesUnder(root_);
    ASSERT_EQ(1u, services.size()) << "the service control manager has no service of " << exe_;
    // The one service whose entry lies under root_ must have the exe path in quotes as its mapped
    // value.
    EXPECT_EQ("\"" + exe_ + "\"", services.begin()->second);
    EXPECT_EQ(dll_, RegisteredCfgManipServer());

    std::string param;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel", "UninstallParam", param));
    // The three undo tokens must close the parameter in this order: service, server, then the
    // site's own Uninstall key.
    EXPECT_TRUE(EndsWith(param, Token("unregSvc", exe_) + Token("unregSvr", dll_) +
                                    Token("delRegKey", kUninstallKey + "\\Vantrel")))
        << param;

    const std::string log = Log();
    // The product's log records how each part was launched: the exe with -service, and the dll's
    // DllRegisterServer entry.
    EXPECT_NE(std::string::npos, log.find("Vantrel.exe: \"" + exe_ + "\" -service\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("VantrelCfgManip.dll: DllRegisterServer ")) << log;
    EXPECT_FALSE(e2e::FileExists(dir_ + "\\started.log")) << "the product logs into its install directory";
}

TEST_F(Registration, FailingServiceRegistrationExits110AndLeavesTheMachineAsItWas)
{
    UseSite("RegServiceFails", "Vantrel-SvcFail", "Vantrel-SvcFail");
    const e2e::Snapshot before = Machine();

    RunResult r = Installer("", {kServiceExitsWithOne});
    EXPECT_EQ(110u, r.exitCode) << r.out;
    EXPECT_GE(LineIndex(r, "Service " + exe_ + " registration failed: Error code 0x00000001 received, aborting"), 0)
        << r.out;
    EXPECT_EQ(-1, LineIndex(r, "Registering server ")) << r.out;
    const std::vector<std::string> rollback = r.RollbackLines();
    ASSERT_FALSE(rollback.empty()) << r.out;
    // Removing the directory is the last rollback step. No service is unregistered, because the
    // failed registration never counted as registered.
    EXPECT_EQ("removing previously created " + dir_, rollback.back());
    for (const std::string& line : rollback)
        EXPECT_FALSE(StartsWith(line, "unregistering previously registered service")) << line;
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

TEST_F(Registration, FailingComServerExits111AndUnregistersTheServiceFirst)
{
    UseSite("RegServerFails", "Vantrel-SrvFail", "Vantrel-SrvFail");
    const e2e::Snapshot before = Machine();

    RunResult r = Installer("", {kComServerRefusesToLoad});
    EXPECT_EQ(111u, r.exitCode) << r.out;
    // Only a prefix is matched because the Windows error number varies. The end of the line is
    // checked separately.
    const int failure = LineIndex(r, "Server " + dll_ + " registration failed: LoadLibraryA() failed: Windows error ");
    ASSERT_GE(failure, 0) << r.out;
    EXPECT_TRUE(EndsWith(r.OutLines()[failure], ", aborting")) << r.OutLines()[failure];
    const std::vector<std::string> rollback = r.RollbackLines();
    ASSERT_FALSE(rollback.empty()) << r.out;
    EXPECT_EQ("unregistering previously registered service " + exe_, rollback.front());
    EXPECT_EQ("removing previously created " + dir_, rollback.back());
    // The service is undone by running the exe with /unregserver, which the product's log records.
    EXPECT_NE(std::string::npos, Log().find("Vantrel.exe: \"" + exe_ + "\" /unregserver\r\n")) << Log();
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

TEST_F(Registration, ForcedPastBothFailuresTheInstallationFinishesWithTheirTokens)
{
    UseSite("RegForced", "Vantrel-Forced", "Vantrel-Forced");
    // With -force both failures become warnings and the run exits 0. Nothing is actually
    // registered, yet the uninstall parameter still carries both undo tokens.
    RunResult r = Installer("-force", {kServiceExitsWithOne, kComServerRefusesToLoad});
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_GE(LineIndex(r, "Warning: service " + exe_ + " registration failed: Error code 0x00000001 received"), 0)
        << r.out;
    EXPECT_GE(LineIndex(r, "Warning: server " + dll_ + " registration failed: LoadLibraryA() failed: "), 0) << r.out;
    EXPECT_TRUE(ServicesUnder(root_).empty());
    EXPECT_FALSE(CfgManipClassKeyExists());

    std::string param;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Forced", "UninstallParam", param));
    EXPECT_TRUE(EndsWith(param, Token("unregSvc", exe_) + Token("unregSvr", dll_) +
                                    Token("delRegKey", kUninstallKey + "\\Vantrel-Forced")))
        << param;
}

// After both failures were accepted, a failing server install command rolls
// everything back: the COM server counts as registered and is unregistered
// (which fails again, and is reported), the service does not and is left
// alone.
TEST_F(Registration, RollbackUndoesAnAcceptedComFailureButNotAnAcceptedServiceFailure)
{
    UseSite("RegForcedRollback", "Vantrel-FR", "Vantrel-FR");
    const e2e::Snapshot before = Machine();

    RunResult r = Installer("-force", {kServiceExitsWithOne, kComServerRefusesToLoad, kServerInstallExitsWith3});
    EXPECT_EQ(3u, r.exitCode) << r.out;
    const int undo = LineIndex(r, "Rollback: unregistering previously registered server " + dll_);
    ASSERT_GE(undo, 0) << r.out;
    // Keeps the read of the line after the match within range.
    ASSERT_LT(undo + 1, static_cast<int>(r.OutLines().size()));
    EXPECT_TRUE(StartsWith(r.OutLines()[undo + 1], "Unregister server failed: LoadLibraryA() failed: ")) << r.out;
    EXPECT_EQ(-1, LineIndex(r, "Rollback: unregistering previously registered service")) << r.out;
    // The exe was never run with /unregserver, which confirms that the accepted service failure
    // was not undone.
    EXPECT_EQ(std::string::npos, Log().find("/unregserver")) << Log();
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

TEST_F(Registration, FailingServerInstallCommandUnregistersBothNewestFirst)
{
    UseSite("RegInstallFails", "Vantrel-IF", "Vantrel-IF");
    const e2e::Snapshot before = Machine();

    RunResult r = Installer("", {kServerInstallExitsWith3});
    EXPECT_EQ(3u, r.exitCode) << r.out;
    const std::vector<std::string> rollback = r.RollbackLines();
    ASSERT_GE(rollback.size(), 3u) << r.out;
    // Rollback runs newest first: uninstaller, then server, then service.
    EXPECT_EQ("unregistering uninstaller", rollback[0]);
    EXPECT_EQ("unregistering previously registered server " + dll_, rollback[1]);
    EXPECT_EQ("unregistering previously registered service " + exe_, rollback[2]);
    // Case-sensitive prefix: "Rollback: unregistering ..." lines do not match, so a hit would mean
    // an undo step reported a failure.
    EXPECT_EQ(-1, LineIndex(r, "Unregister")) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

} // namespace
