// Runs that are cut off, and the runs after them. The test builds of the
// installer and the uninstaller (tests/e2e/faulty) stop dead at a point when
// asked: every process of the run ends at once, as at a power cut, with no
// unwinding, no handler and no rollback. An installation, an upgrade and a
// removal are cut off at every point where they change the machine, and the
// same command run again must finish the job: the installer run again leaves
// a machine equal to a clean installation, and the registered removal then
// leaves it as it was; the removal run again leaves it as it was. The
// machine is compared as a whole: the test's folders, the Start menu, the
// Administrative Tools, the journal's folder, the site's Uninstall entry,
// the association, the COM class and the services.
//
// Here too: one change at a time (a second run while another one changes the
// machine ends with 1618 and changes nothing), a damaged journal (a clear
// line, nothing changed), files of the installation that became read-only,
// and a removal that fails part-way keeping what it needs to finish.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "product/CfgManipClass.h"
#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/support/ShortcutFileReader_win32.h"

using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kMachine = "HKEY_LOCAL_MACHINE\\";
const std::string kUninstallKey = kMachine + "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kExtensionKey = kMachine + "SOFTWARE\\Classes\\.vrs";
const std::string kProgIdKey = kMachine + "SOFTWARE\\Classes\\Corvane.Vantrel.4.10.Settings";
const std::string kClassKey = kMachine + VANTREL_CFGMANIP_CLASS_KEY;
const std::string kSessionManager = kMachine + "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

// The exit code of a run that a fault point cut off (FaultPoints_win32.cpp).
const unsigned long kCutOff = 250;
const char kRefused[] =
    "Another installation or removal of Corvane Vantrel is in progress; try again once it has ended";

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

// The maker's folder in Program Files, which holds the sites' journals.
std::string MakersFolder()
{
    return SpecialFolder(CSIDL_PROGRAM_FILES) + "\\Corvane";
}

std::string FaultyInstaller()
{
    return e2e::BuildPath("VantrelFaultyInstaller.exe");
}

bool HasLine(const RunResult& r, const std::string& text)
{
    const std::vector<std::string> lines = r.OutLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool HasLineStartingWith(const RunResult& r, const std::string& start)
{
    for (const std::string& line : r.OutLines()) {
        if (line.compare(0, start.size(), start) == 0)
            return true;
    }
    return false;
}

// A file the test reads what a run leaves in, under the test's own folder.
std::string WaitForFile(const std::string& path, unsigned timeoutMs)
{
    for (unsigned waited = 0; waited < timeoutMs; waited += 50) {
        if (e2e::FileExists(path))
            return path;
        Sleep(50);
    }
    return std::string();
}

class Interruption : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = e2e::ScratchDir(std::string("Cut-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        pendingBefore_ = e2e::ReadRegMultiString(kSessionManager, kPendingRenames);
        UseSite("Vantrel-Cut");
    }

    void TearDown() override
    {
        Cleanup();
        e2e::RemoveTree(root_);
        // The temporary copies of the uninstaller go at the next start; the
        // list of deletions at reboot is put back as it was.
        if (pendingBefore_.empty())
            e2e::DeleteRegValue(kSessionManager, kPendingRenames);
        else
            e2e::WriteRegMultiString(kSessionManager, kPendingRenames, pendingBefore_);
    }

    void UseSite(const std::string& folder)
    {
        Cleanup();
        site_ = folder.compare(0, 8, "Vantrel-") == 0 ? folder : "Vantrel";
        dir_ = root_ + "\\" + folder;
        Cleanup();
    }

    // Whatever a failed test may have left of the site.
    void Cleanup()
    {
        if (site_.empty())
            return;
        DeleteServicesUnder(root_);
        DeleteCfgManipClassKey();
        e2e::RemoveSite(site_, dir_);
    }

    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap =
            e2e::TakeSnapshot({root_, e2e::ProgramsFolder(), SpecialFolder(CSIDL_COMMON_ADMINTOOLS), MakersFolder()},
                              {kUninstallKey + "\\" + site_, kExtensionKey, kProgIdKey, kClassKey});
        e2e::AddServices(snap);
        // A shortcut's file holds the times of its target, which differ from
        // one installation to the next: a shortcut is what it starts.
        for (auto& entry : snap.entries) {
            const std::string& name = entry.first;
            if (name.compare(0, 5, "file ") == 0 && name.size() > 4 &&
                _stricmp(name.substr(name.size() - 4).c_str(), ".lnk") == 0) {
                const ShortcutContents shortcut = ReadShortcutFile(name.substr(5));
                entry.second = shortcut.target + "|" + shortcut.arguments + "|" + shortcut.workingDirectory + "|" +
                               shortcut.description + "|" + shortcut.iconFile + "|" +
                               std::to_string(shortcut.iconIndex);
            }
        }
        return snap;
    }

    std::string InstallArguments() const { return "-installDir=\"" + dir_ + "\" -acceptEULA"; }

    RunResult Install(const std::string& exe, const Env& env = {}) const
    {
        return e2e::Run(exe, InstallArguments(), env);
    }

    // The program run as one job, cut off where point says ("line=...",
    // "journal=...", "stage=..."): every process of the job ends there.
    RunResult CutOff(const std::string& exe, const std::string& arguments, const std::string& point,
                     Env env = {}) const
    {
        const std::string job = "VantrelE2E-cut-" + std::to_string(GetCurrentProcessId());
        env.push_back({"VANTREL_TEST_FAULT", "cut@" + point});
        env.push_back({"VANTREL_TEST_CUT_JOB", job});
        return e2e::RunAsOneJob(exe, arguments, job, env);
    }

    // The registered "UninstallString" with " -unat", as deployment tools
    // run it.
    RunResult RemoveRegistered(const Env& env = {}) const
    {
        std::string program, arguments;
        RegisteredRemoval(program, arguments);
        return e2e::Run(program, arguments + " -unat", env);
    }

    void RegisteredRemoval(std::string& program, std::string& arguments) const
    {
        std::string registered;
        EXPECT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site_, "UninstallString", registered))
            << "no entry for " << site_;
        const size_t close = registered.find('"', 1);
        program = registered.substr(1, close == std::string::npos ? 0 : close - 1);
        arguments = close == std::string::npos ? "" : registered.substr(close + 2);
    }

    // Every fault point the run passes, in order, as "point=detail".
    std::vector<std::string> PointsOf(const std::function<RunResult(const Env&)>& run) const
    {
        const std::string log = root_ + "\\points.txt";
        DeleteFileA(log.c_str());
        const RunResult r = run({{"VANTREL_TEST_FAULT_POINTS", log}});
        EXPECT_EQ(0u, r.exitCode) << r.out;
        std::vector<std::string> points;
        const std::string text = e2e::ReadWholeFile(log);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            points.push_back(text.substr(start, end - start));
        DeleteFileA(log.c_str());
        return points;
    }

    // The points from the first one that starts so on.
    static std::vector<std::string> From(const std::vector<std::string>& points, const std::string& start)
    {
        auto it = std::find_if(points.begin(), points.end(),
                               [&](const std::string& p) { return p.compare(0, start.size(), start) == 0; });
        EXPECT_NE(it, points.end()) << "no point " << start;
        return std::vector<std::string>(it, points.end());
    }

    // The machine with nothing of the site, and with the clean installation
    // of the release installer, which every run after a cut must leave.
    void TakeCleanStates(const std::string& installer = e2e::InstallerPath())
    {
        before_ = Machine();
        const RunResult installed = Install(installer);
        ASSERT_EQ(0u, installed.exitCode) << installed.out;
        clean_ = Machine();
        const RunResult removed = RemoveRegistered();
        ASSERT_EQ(0u, removed.exitCode) << removed.out;
        ASSERT_TRUE(e2e::WaitUntilGone(dir_, 10000));
        ASSERT_EQ("", e2e::Differences(before_, Machine()));
    }

    // After a cut: the release installer run again must end with a clean
    // installation, rolling back first what the cut run left in its
    // journal; the registered removal then leaves the machine as before.
    void InstallAgainAndRemove(const std::string& label, const RunResult& cut)
    {
        const bool journalLeft = e2e::FileExists(e2e::JournalPath(site_));
        const RunResult again = Install(e2e::InstallerPath());
        EXPECT_EQ(0u, again.exitCode) << label << "\n--- cut run:\n" << cut.out << "--- run again:\n" << again.out;
        EXPECT_EQ(journalLeft, HasLine(again, "Rolling back the interrupted installation of " + site_))
            << label << "\n" << again.out;
        EXPECT_EQ("", e2e::Differences(clean_, Machine())) << label << "\n--- cut run:\n" << cut.out
                                                             << "--- run again:\n" << again.out;
        const RunResult removed = RemoveRegistered();
        EXPECT_EQ(0u, removed.exitCode) << label << "\n" << removed.out;
        EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000)) << label;
        EXPECT_EQ("", e2e::Differences(before_, Machine())) << label << "\n" << removed.out;
        Cleanup();
    }

    std::string root_, site_, dir_;
    std::vector<std::string> pendingBefore_;
    e2e::Snapshot before_, clean_;
};

// The installation cut off at every point where it changes the machine: each
// journal statement written but its change not yet made, and each change
// made; then the same command again, and the registered removal.
TEST_F(Interruption, AnInstallationCutOffAnywhereIsFinishedByTheSameCommand)
{
    TakeCleanStates();
    const std::vector<std::string> points =
        From(PointsOf([&](const Env& env) { return Install(FaultyInstaller(), env); }), "line=Creating Corvane");
    ASSERT_TRUE(RemoveRegistered().exitCode == 0);
    ASSERT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    Cleanup();
    EXPECT_GE(points.size(), 20u);
    for (const std::string& point : points) {
        const RunResult cut = CutOff(FaultyInstaller(), InstallArguments(), point);
        EXPECT_EQ(kCutOff, cut.exitCode) << point << "\n" << cut.out;
        InstallAgainAndRemove(point, cut);
    }
}

// The same over an installed site, at every point of the old site's removal
// (its uninstaller is the test build too) and of the new installation after
// it. The run again leaves the new release installed and nothing of the old
// one that a clean installation does not have. Here the test build runs
// again (without a fault), so that what it leaves is the installed site the
// next point's upgrade starts from; the machine is compared with the test
// build's clean installation, and the registered removal runs once, at the
// end.
TEST_F(Interruption, AnUpgradeCutOffAnywhereEndsWithTheNewReleaseInstalled)
{
    TakeCleanStates(FaultyInstaller());
    ASSERT_EQ(0u, Install(FaultyInstaller()).exitCode);
    const std::vector<std::string> points = From(
        PointsOf([&](const Env& env) { return Install(FaultyInstaller(), env); }), "line=Uninstalling the existing");
    EXPECT_GE(points.size(), 40u);
    for (const std::string& point : points) {
        const RunResult cut = CutOff(FaultyInstaller(), InstallArguments(), point);
        EXPECT_EQ(kCutOff, cut.exitCode) << point << "\n" << cut.out;
        const bool journalLeft = e2e::FileExists(e2e::JournalPath(site_));
        const RunResult again = Install(FaultyInstaller());
        ASSERT_EQ(0u, again.exitCode) << point << "\n--- cut run:\n" << cut.out << "--- run again:\n" << again.out;
        EXPECT_EQ(journalLeft, HasLine(again, "Rolling back the interrupted installation of " + site_)) << point;
        EXPECT_EQ("", e2e::Differences(clean_, Machine())) << point << "\n--- cut run:\n" << cut.out
                                                             << "--- run again:\n" << again.out;
    }
    const RunResult removed = RemoveRegistered();
    EXPECT_EQ(0u, removed.exitCode) << removed.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    EXPECT_EQ("", e2e::Differences(before_, Machine())) << removed.out;
}

// The registered removal cut off at every point: its entry stays until
// everything else is gone, and with it the uninstaller it names, and running
// it again finishes and ends with 0. The entry goes before that uninstaller
// and its folder, which cannot go at the same moment; a cut between leaves
// them, and the site's journal, which names the entry, tells the next
// installation of the site to remove them first.
TEST_F(Interruption, ARemovalCutOffAnywhereIsFinishedByRunningItAgain)
{
    before_ = Machine();
    ASSERT_EQ(0u, Install(FaultyInstaller()).exitCode);
    const std::vector<std::string> points =
        From(PointsOf([&](const Env& env) { return RemoveRegistered(env); }), "line=");
    ASSERT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    EXPECT_GE(points.size(), 10u);
    for (const std::string& point : points) {
        const RunResult installed = Install(FaultyInstaller());
        ASSERT_EQ(0u, installed.exitCode) << installed.out;
        std::string program, arguments;
        RegisteredRemoval(program, arguments);
        const RunResult cut = CutOff(program, arguments + " -unat", point);
        EXPECT_EQ(kCutOff, cut.exitCode) << point << "\n" << cut.out;
        if (e2e::RegKeyExists(kUninstallKey + "\\" + site_)) {
            EXPECT_TRUE(e2e::FileExists(program)) << point << ": the entry names a missing uninstaller";
            const RunResult again = RemoveRegistered();
            EXPECT_EQ(0u, again.exitCode) << point << "\n" << again.out;
            EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000)) << point;
        } else {
            const std::string left = e2e::Differences(before_, Machine());
            if (!left.empty()) {
                const std::string journal = e2e::ReadWholeFile(e2e::JournalPath(site_));
                EXPECT_NE(std::string::npos, journal.find("delRegKey=" + kUninstallKey + "\\" + site_))
                    << point << "\n" << left;
                const RunResult installed = Install(e2e::InstallerPath());
                EXPECT_EQ(0u, installed.exitCode) << point << "\n" << installed.out;
                EXPECT_TRUE(HasLine(installed, "Rolling back the interrupted installation of " + site_)) << point;
                const RunResult removed = RemoveRegistered();
                EXPECT_EQ(0u, removed.exitCode) << point << "\n" << removed.out;
                EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000)) << point;
            }
        }
        EXPECT_EQ("", e2e::Differences(before_, Machine())) << point << "\n" << cut.out;
        Cleanup();
    }
}

// A failing installation cut off while it rolls back, and a run cut off
// while it rolls back the run before it: the next run finishes either.
TEST_F(Interruption, ACutDuringARollbackOrTheRecoveryIsRecoveredByTheNextRun)
{
    TakeCleanStates();
    // The service's registration fails, and the rollback is cut off at its
    // first, a middle and its last undo.
    const Env failing = {{"VANTREL_SAMPLE_SERVICE_EXIT", "1"}};
    const std::vector<std::string> undos = {
        "line:Rollback: removing previously created shortcut ",
        "line=Rollback: removing previously created " + dir_ + "\\license.txt",
        "line=Rollback: removing previously created " + dir_,
    };
    for (const std::string& undo : undos) {
        const RunResult cut = CutOff(FaultyInstaller(), InstallArguments(), undo, failing);
        EXPECT_EQ(kCutOff, cut.exitCode) << undo << "\n" << cut.out;
        EXPECT_TRUE(HasLineStartingWith(cut, "Service ")) << cut.out;
        EXPECT_TRUE(e2e::FileExists(e2e::JournalPath(site_))) << undo;
        InstallAgainAndRemove(undo, cut);
    }

    // A run cut off after its package, then the run after it cut off while it
    // rolls that back (in its uninstaller), once and twice; the third run
    // finishes.
    const RunResult first = CutOff(FaultyInstaller(), InstallArguments(), "line:Registering service ");
    ASSERT_EQ(kCutOff, first.exitCode) << first.out;
    for (const std::string& point :
         std::vector<std::string>{"line=Removing " + dir_ + "\\readme.txt", "line=Removing directory " + dir_}) {
        const RunResult recovering = CutOff(FaultyInstaller(), InstallArguments(), point);
        EXPECT_EQ(kCutOff, recovering.exitCode) << point << "\n" << recovering.out;
        EXPECT_TRUE(HasLine(recovering, "Rolling back the interrupted installation of " + site_)) << recovering.out;
        EXPECT_TRUE(e2e::FileExists(e2e::JournalPath(site_))) << point;
    }
    InstallAgainAndRemove("after two cut recoveries", first);
}

// The default site cut off after it replaced another program's association
// of ".vrs": the run again puts that association back before it installs
// (and so replaces it again, saying so), and the registered removal then
// leaves the machine as a removal does.
TEST_F(Interruption, TheAssociationAnInterruptedRunReplacedIsPutBack)
{
    UseSite("Corvane Vantrel");
    e2e::WriteRegString(kExtensionKey, "", "OtherEditor.Document");
    const RunResult cut = CutOff(FaultyInstaller(), InstallArguments(), "line:Registering service ");
    ASSERT_EQ(kCutOff, cut.exitCode) << cut.out;
    std::string named;
    ASSERT_TRUE(e2e::ReadRegString(kExtensionKey, "", named));
    EXPECT_EQ("Corvane.Vantrel.4.10.Settings", named);

    const RunResult again = Install(e2e::InstallerPath());
    EXPECT_EQ(0u, again.exitCode) << again.out;
    EXPECT_TRUE(HasLine(again, "Putting back file association for extension '.vrs' with OtherEditor.Document"))
        << again.out;
    EXPECT_TRUE(HasLine(again, "Warning: Replacing file association for extension '.vrs' currently associated with "
                               "OtherEditor.Document"))
        << again.out;
    const RunResult removed = RemoveRegistered();
    EXPECT_EQ(0u, removed.exitCode) << removed.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    EXPECT_FALSE(e2e::RegKeyExists(kProgIdKey));
}

// One change at a time: while an installation of the site changes the
// machine, a second one and a removal of another site end at once with 1618
// and change nothing; so does an installation while a removal runs. The
// runs that were stopped there are then cut off, and the next runs finish.
TEST_F(Interruption, ASecondRunWhileAnotherChangesTheMachineEndsWith1618)
{
    TakeCleanStates();
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string marker = std::string(temp) + "VantrelE2E-hanging-" + std::to_string(GetCurrentProcessId());
    DeleteFileA(marker.c_str());
    const std::string job = "VantrelE2E-hang-" + std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableA("VANTREL_TEST_HANG_MARKER", marker.c_str());
    // The program run as a job that waits at the point until the object
    // ends the job.
    const auto hanging = [&](const std::string& exe, const std::string& arguments, const std::string& point) {
        DeleteFileA(marker.c_str());
        SetEnvironmentVariableA("VANTREL_TEST_FAULT", ("hang@" + point).c_str());
        auto run = std::make_unique<e2e::Background>(exe, arguments, job);
        SetEnvironmentVariableA("VANTREL_TEST_FAULT", nullptr);
        EXPECT_FALSE(WaitForFile(marker, 60000).empty()) << "the run did not get to " << point;
        return run;
    };
    {
        const auto first = hanging(FaultyInstaller(), InstallArguments(), "line=Installing " + dir_ + "\\readme.txt");
        const e2e::Snapshot during = Machine();
        const RunResult second = Install(e2e::InstallerPath());
        EXPECT_EQ(1618u, second.exitCode) << second.out;
        EXPECT_EQ(std::vector<std::string>{kRefused}, second.OutLines());
        const RunResult removal =
            e2e::Run(e2e::BuildPath("uninst.exe"), "\"Vantrel-Elsewhere\" -unat");
        EXPECT_EQ(1618u, removal.exitCode) << removal.out;
        EXPECT_TRUE(HasLine(removal, kRefused)) << removal.out;
        EXPECT_EQ("", e2e::Differences(during, Machine()));
    }  // the first run ends here, cut off
    InstallAgainAndRemove("installation cut off after refusing two", RunResult());

    // The test build's installation, whose uninstaller is the test build too.
    ASSERT_EQ(0u, Install(FaultyInstaller()).exitCode);
    std::string program, arguments;
    RegisteredRemoval(program, arguments);
    {
        const auto removal = hanging(program, arguments + " -unat", "line=Removing " + dir_ + "\\readme.txt");
        const e2e::Snapshot during = Machine();
        const RunResult installation = Install(e2e::InstallerPath());
        EXPECT_EQ(1618u, installation.exitCode) << installation.out;
        EXPECT_EQ(std::vector<std::string>{kRefused}, installation.OutLines());
        EXPECT_EQ("", e2e::Differences(during, Machine()));
    }  // the removal ends here, cut off
    SetEnvironmentVariableA("VANTREL_TEST_HANG_MARKER", nullptr);
    DeleteFileA(marker.c_str());
    ASSERT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\" + site_));
    const RunResult again = RemoveRegistered();
    EXPECT_EQ(0u, again.exitCode) << again.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    EXPECT_EQ("", e2e::Differences(before_, Machine()));
}

// A journal that cannot be read stops the installer before it changes
// anything, with a line that says so, and a removal of the site the same
// way; the journal stays as it is.
TEST_F(Interruption, ADamagedJournalStopsTheRunWithALineAndChangesNothing)
{
    const std::string lead =
        "Corvane Vantrel journal 1\r\nsite=Vantrel-Cut\r\ninstallDir=" + dir_ + "\r\nprogramsFolder=\r\n";
    const struct {
        const char* label;
        std::string text;
        const char* reason;  // what the uninstaller's line says
    } cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", "it is not a journal of this installer"},
        {"an unknown statement", lead + "delTree=C:\\\r\n", "line 5: unknown statement 'delTree'"},
        {"another site's journal", "Corvane Vantrel journal 1\r\nsite=Vantrel-Other\r\ninstallDir=C:\\x\r\n",
         "it is the journal of Vantrel-Other"},
    };
    const RunResult installed = Install(e2e::InstallerPath());
    ASSERT_EQ(0u, installed.exitCode) << installed.out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CreateDirectoryA(MakersFolder().c_str(), nullptr);
        CreateDirectoryA((MakersFolder() + "\\Journal").c_str(), nullptr);
        e2e::WriteWholeFile(e2e::JournalPath(site_), c.text);
        const e2e::Snapshot before = Machine();

        const RunResult r = Install(e2e::InstallerPath());
        EXPECT_EQ(107u, r.exitCode) << r.out;
        EXPECT_TRUE(HasLine(r, "Rolling back the interrupted installation of " + site_)) << r.out;
        EXPECT_TRUE(HasLineStartingWith(r, "Loading uninstallation information failed: the journal of an "
                                           "interrupted installation cannot be read: " + e2e::JournalPath(site_) + ": " +
                                           c.reason))
            << r.out;
        EXPECT_EQ("Rolling back the interrupted installation of " + site_ +
                      " failed: Uninstaller failed with error code 12: Loading uninstallation information failed, "
                      "aborting",
                  r.OutLines().back());
        EXPECT_EQ("", e2e::Differences(before, Machine()));

        const RunResult removal = RemoveRegistered();
        EXPECT_EQ(12u, removal.exitCode) << removal.out;
        EXPECT_EQ("", e2e::Differences(before, Machine()));
    }
    DeleteFileA(e2e::JournalPath(site_).c_str());
    const RunResult removed = RemoveRegistered();
    EXPECT_EQ(0u, removed.exitCode) << removed.out;
}

// Installed files that have become read-only, as copying and backup tools
// leave them: one of them, or all of them with the uninstaller. An upgrade
// and then a removal both end with 0 and leave nothing of the site.
TEST_F(Interruption, ReadOnlyFilesOfTheInstallationGoAllTheSame)
{
    TakeCleanStates();
    const std::vector<std::string> payload = e2e::PayloadFiles();
    const struct {
        const char* label;
        std::vector<std::string> files;
    } cases[] = {
        {"one file", {"readme.txt"}},
        {"every file and the uninstaller", [&] {
             std::vector<std::string> all = payload;
             all.push_back("uninst.exe");
             return all;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto makeReadOnly = [&] {
            for (const std::string& file : c.files)
                EXPECT_TRUE(SetFileAttributesA((dir_ + "\\" + file).c_str(), FILE_ATTRIBUTE_READONLY)) << file;
        };
        ASSERT_EQ(0u, Install(e2e::InstallerPath()).exitCode);
        makeReadOnly();
        const RunResult upgrade = Install(e2e::InstallerPath());
        EXPECT_EQ(0u, upgrade.exitCode) << upgrade.out;
        EXPECT_EQ("", e2e::Differences(clean_, Machine())) << upgrade.out;
        makeReadOnly();
        const RunResult removal = RemoveRegistered();
        EXPECT_EQ(0u, removal.exitCode) << removal.out;
        EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000));
        EXPECT_EQ("", e2e::Differences(before_, Machine())) << removal.out;
        Cleanup();
    }
}

// A removal that fails part-way for a cause that goes away (here a fault in
// the middle of it): 13, the entry stays and so does the uninstaller it
// names, and the registered removal run again finishes with 0.
TEST_F(Interruption, ARemovalThatFailsPartWayKeepsWhatItNeedsToFinish)
{
    before_ = Machine();
    ASSERT_EQ(0u, Install(FaultyInstaller()).exitCode);
    std::string program, arguments;
    RegisteredRemoval(program, arguments);
    const RunResult failed = RemoveRegistered({{"VANTREL_TEST_FAULT", "access@line=Removing " + dir_ + "\\license.txt"}});
    EXPECT_EQ(13u, failed.exitCode) << failed.out;
    EXPECT_TRUE(HasLine(failed, "Uninstallation failed: EXCEPTION_ACCESS_VIOLATION")) << failed.out;
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\" + site_));
    EXPECT_TRUE(e2e::FileExists(program)) << "the entry names a missing uninstaller";
    EXPECT_FALSE(e2e::FileExists(dir_ + "\\readme.txt")) << "the removal did not get as far as the fault";

    const RunResult again = RemoveRegistered();
    EXPECT_EQ(0u, again.exitCode) << again.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 10000));
    EXPECT_EQ("", e2e::Differences(before_, Machine())) << again.out;
}

}  // namespace
