// Every exit that ends an installation part-way, caused for real, in one
// table: the machine is snapshotted (files, Start menu, Administrative
// Tools, the Uninstall entries, the association, the COM class, pending
// deletions, services), the installer runs unattended, and the machine must
// be as it was. Kept by design and left out of the comparison: the maker's
// registry key, which is created before the transaction and never undone.
// Then the same cause with -noRollback: no "Rollback: " line, and everything
// the rolled-back run undid is still there. The uninstaller's row: a removal
// that fails part-way keeps its entry, and a second run finishes.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/KeyAccess_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::PayloadFiles;
using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kMachine = "HKEY_LOCAL_MACHINE\\";
const std::string kUninstallSubkey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallKey = kMachine + kUninstallSubkey;
const std::string kSessionManager = kMachine + "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const std::string kExtensionKey = kMachine + "SOFTWARE\\Classes\\.vrs";
const std::string kProgIdSubkey = "SOFTWARE\\Classes\\Corvane.Vantrel.4.10.Settings";
const std::string kClassKey = kMachine + VANTREL_CFGMANIP_CLASS_KEY;

std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool HasLineStartingWith(const RunResult& r, const std::string& start)
{
    for (const std::string& line : r.OutLines()) {
        if (StartsWith(line, start))
            return true;
    }
    return false;
}

void DeleteSecuredKey(const std::string& subkey)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    RegCloseKey(key);
    SetMachineKeyAccess(subkey, AllowAllAccess);
    e2e::DeleteRegTree(kMachine + subkey);
}

void WriteMachineString(const std::string& subkey, const std::string& name, const std::string& value)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// One installation that ends part-way: where it installs, what the test does
// to the machine beforehand, the environment and options of the run, and
// what the run must end with.
struct Site {
    std::string root, dir, name, startMenu, adminShortcut;
};

struct MatrixCase {
    const char* label;
    const char* folder;  // the install folder's name, which names the site
    std::function<void(const Site&)> cause;
    Env env;
    std::string options;
    bool faultyBuild;  // run the installer's test build with fault points
    unsigned long exitCode;
    std::string expectedLine;  // the run prints a line starting so; %d is the install directory
    std::function<void(const Site&)> removeCause;
};

// One row of the printed table: the run, and the run that follows it (the
// same cause with -noRollback, or the uninstaller's second run).
struct Row {
    std::string label;
    unsigned long exitCode = 0;
    std::string outcome;
    unsigned long secondExitCode = 0;
    std::string secondOutcome;
};

class RollbackMatrix : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        if (rows_.empty())
            return;
        // The table in the test's output: one row per cause.
        std::printf("\n%-40s %5s  %-10s %5s  %s\n", "case", "exit", "outcome", "exit", "-noRollback / 2nd run");
        for (const Row& row : rows_) {
            std::printf("%-40s %5lu  %-10s %5lu  %s\n", row.label.c_str(), row.exitCode, row.outcome.c_str(),
                        row.secondExitCode, row.secondOutcome.c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
        rows_.clear();
    }

    Site UseSite(const char* folder)
    {
        Site site;
        site.root = e2e::ScratchDir(std::string("Matrix-") + folder);
        site.dir = site.root + "\\" + folder;
        site.name = StartsWith(folder, "Vantrel-") ? folder : "Vantrel";
        site.startMenu = e2e::ProgramsFolder() + "\\Corvane " + site.name;
        site.adminShortcut = AdminToolsFolder() + "\\" + site.name + " Control Panel.lnk";
        site_ = site;
        Cleanup(site);
        return site;
    }

    void TearDown() override
    {
        if (!site_.root.empty()) {
            Cleanup(site_);
            e2e::RemoveTree(site_.root);
        }
    }

    // Whatever a run may have left: the test's own folder, Start-menu folder
    // and shortcut, the site's Uninstall entry, the default site's
    // association, the services of the folder and the COM class.
    static void Cleanup(const Site& site)
    {
        DeleteSecuredKey(kUninstallSubkey + "\\" + site.name);
        e2e::RemoveTree(site.startMenu);
        e2e::RemoveTree(site.adminShortcut);
        DeleteServicesUnder(site.root);
        DeleteCfgManipClassKey();
        if (site.name == "Vantrel") {
            e2e::DeleteRegTree(kExtensionKey);
            DeleteSecuredKey(kProgIdSubkey);
        }
        e2e::RemoveTree(site.dir);
        e2e::RemoveJournal(site.name);
    }

    static e2e::Snapshot Machine(const Site& site)
    {
        e2e::Snapshot snap = e2e::TakeSnapshot({site.root, e2e::ProgramsFolder(), AdminToolsFolder()},
                                               {kUninstallKey, kSessionManager, kExtensionKey,
                                                kMachine + kProgIdSubkey, kClassKey});
        e2e::AddServices(snap);
        return snap;
    }

    static RunResult Install(const Site& site, const MatrixCase& c, const std::string& moreOptions)
    {
        std::string arguments = "-installDir=\"" + site.dir + "\" -acceptEULA";
        if (!c.options.empty())
            arguments += " " + c.options;
        if (!moreOptions.empty())
            arguments += " " + moreOptions;
        const std::string exe = c.faultyBuild ? e2e::BuildPath("VantrelFaultyInstaller.exe") : e2e::InstallerPath();
        return e2e::Run(exe, arguments, c.env);
    }

    // What the rolled-back run undid must all be in place after the run
    // without rollback; returns what is missing.
    static std::vector<std::string> MissingAfterNoRollback(const Site& site, const std::vector<std::string>& undone)
    {
        std::vector<std::string> missing;
        for (const std::string& line : undone) {
            bool present = false;
            std::string path;
            if (StartsWith(line, "removing previously created shortcut ")) {
                path = line.substr(37);
                present = e2e::FileExists(path);
            } else if (StartsWith(line, "removing previously created file association for extension ")) {
                present = e2e::RegKeyExists(kExtensionKey);
            } else if (StartsWith(line, "removing previously created ")) {
                path = line.substr(28);
                present = e2e::FileExists(path) || e2e::DirExists(path);
            } else if (StartsWith(line, "unregistering previously registered service ")) {
                present = !ServicesUnder(site.dir).empty();
            } else if (StartsWith(line, "unregistering previously registered server ")) {
                present = RegisteredCfgManipServer() == line.substr(43);
            } else if (line == "unregistering uninstaller") {
                present = e2e::RegKeyExists(kUninstallKey + "\\" + site.name);
            }
            if (!present)
                missing.push_back(line);
        }
        return missing;
    }

    void RunCase(const MatrixCase& c)
    {
        SCOPED_TRACE(c.label);
        Row row;
        row.label = c.label;

        // With rollback: the machine as it was.
        Site site = UseSite(c.folder);
        if (c.cause)
            c.cause(site);
        const e2e::Snapshot before = Machine(site);
        const RunResult r = Install(site, c, "");
        row.exitCode = r.exitCode;
        std::string expectedLine = c.expectedLine;
        if (expectedLine.find("%d") != std::string::npos)
            expectedLine.replace(expectedLine.find("%d"), 2, site.dir);
        EXPECT_EQ(c.exitCode, r.exitCode) << r.out;
        EXPECT_TRUE(HasLineStartingWith(r, expectedLine)) << "no line '" << expectedLine << "'\n" << r.out;
        const std::string differences = e2e::Differences(before, Machine(site));
        row.outcome = differences.empty() ? "clean" : "NOT CLEAN";
        EXPECT_EQ("", differences) << r.out;
        const std::vector<std::string> undone = r.RollbackLines();
        if (c.removeCause)
            c.removeCause(site);

        // Without rollback: the same failure, and nothing undone.
        site = UseSite(c.folder);
        if (c.cause)
            c.cause(site);
        const RunResult kept = Install(site, c, "-noRollback");
        row.secondExitCode = kept.exitCode;
        EXPECT_EQ(c.exitCode, kept.exitCode) << kept.out;
        EXPECT_TRUE(HasLineStartingWith(kept, expectedLine)) << kept.out;
        EXPECT_TRUE(kept.RollbackLines().empty()) << kept.out;
        const std::vector<std::string> missing = MissingAfterNoRollback(site, undone);
        row.secondOutcome = missing.empty() && kept.RollbackLines().empty() ? "all kept" : "NOT KEPT";
        for (const std::string& line : missing)
            ADD_FAILURE() << "undone although -noRollback was given: " << line;
        if (c.removeCause)
            c.removeCause(site);
        Cleanup(site);

        rows_.push_back(row);
    }

    Site site_;
    static std::vector<Row> rows_;
};

std::vector<Row> RollbackMatrix::rows_;

const Env kNoEnv;

TEST_F(RollbackMatrix, EveryFailureExitRollsBackCompletelyOrKeepsEverythingWithNoRollback)
{
    const std::vector<std::string> files = PayloadFiles();
    ASSERT_GE(files.size(), 2u);
    const std::string lastFile = files.back();

    const MatrixCase cases[] = {
        {"101 install directory is a file", "Vantrel-M101",
         [](const Site& s) { e2e::WriteWholeFile(s.dir, "not a directory"); }, kNoEnv, "", false, 101,
         "Unable to create target directory '%d': The specified target path already exists", nullptr},
        {"102 install directory's parent missing", "Vantrel-M102",
         [](const Site& s) { e2e::RemoveTree(s.root); }, kNoEnv, "", false, 102,
         "Unable to create target directory '%d': ", nullptr},
        {"104 uninstaller exists, no -force", "Vantrel-M104",
         [](const Site& s) {
             CreateDirectoryA(s.dir.c_str(), nullptr);
             e2e::WriteWholeFile(s.dir + "\\uninst.exe", "an uninstaller of an earlier installation");
         },
         kNoEnv, "", false, 104, "Target file '%d\\uninst.exe' already exists, aborting", nullptr},
        {"105 shortcut cannot be saved", "Vantrel-M105",
         [](const Site& s) { CreateDirectoryA(s.adminShortcut.c_str(), nullptr); }, kNoEnv, "", false, 105,
         "Creating shortcut '", [](const Site& s) { e2e::RemoveTree(s.adminShortcut); }},
        {"107 existing site not removed", "Vantrel-M107",
         [](const Site& s) {
             const std::string subkey = kUninstallSubkey + "\\" + s.name;
             WriteMachineString(subkey, "InstallDir", s.dir);
             WriteMachineString(subkey, "Version", "4.10");
             WriteMachineString(subkey, "UninstallString",
                                "\"" + e2e::BuildPath("tests\\tools\\SteerableUninstaller.exe") + "\" " + s.name + " ");
         },
         {{"VANTREL_TEST_UNINSTALLER_EXIT", "13"}}, "", false, 107, "Uninstaller failed with error code 13", nullptr},
        {"110 service registration fails", "Vantrel-M110", nullptr, {{"VANTREL_SAMPLE_SERVICE_EXIT", "1"}}, "", false,
         110, "Service %d\\Vantrel.exe registration failed: ", nullptr},
        {"111 COM server registration fails", "Vantrel-M111", nullptr,
         {{"VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", "1"}}, "", false, 111,
         "Server %d\\VantrelCfgManip.dll registration failed: ", nullptr},
        {"112 file association cannot be written", "Corvane Vantrel",
         [](const Site&) { SetMachineKeyAccess(kProgIdSubkey, RefuseValuesAccess); }, kNoEnv, "", false, 112,
         "Registering file association for extension '.vrs' failed. Reason: ", nullptr},
        {"113 Uninstall entry cannot be written", "Vantrel-M113",
         [](const Site& s) {
             // A key with a subkey cannot be deleted, so the step meets the
             // refusing key as it is.
             const std::string subkey = kUninstallSubkey + "\\" + s.name;
             HKEY inner;
             ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (subkey + "\\Held").c_str(), 0, nullptr, 0,
                                                      KEY_READ, nullptr, &inner, nullptr));
             RegCloseKey(inner);
             SetMachineKeyAccess(subkey, RefuseValuesAccess);
         },
         kNoEnv, "", false, 113, "Uninstaller registration failed: ", nullptr},
        {"server install command exits 3", "Vantrel-MSrv", nullptr, {{"VANTREL_SAMPLE_INSTALL_EXIT", "3"}}, "", false,
         3, "Registering uninstaller", nullptr},
        {"package writer fails part-way (150)", "Vantrel-MPkg",
         [lastFile](const Site& s) {
             CreateDirectoryA(s.dir.c_str(), nullptr);
             CreateDirectoryA((s.dir + "\\" + lastFile).c_str(), nullptr);
         },
         kNoEnv, "-force", false, 150, "std::exception caught: Error creating target installation file '%d\\" + lastFile,
         nullptr},
        {"processor fault inside a step (150)", "Vantrel-MFault", nullptr,
         {{"VANTREL_TEST_FAULT", "access@line:Registering server "}}, "", true, 150,
         "std::exception caught: EXCEPTION_ACCESS_VIOLATION", nullptr},
    };
    for (const MatrixCase& c : cases)
        RunCase(c);
}

// Real processor faults in each kind of place, raised by the installer's
// test build: in its own code, inside a step or between steps; inside the
// statically linked Crypto++ and liblzma; inside a system DLL. Each ends with
// the top level's text and 150. Where the fault's frames can be unwound the
// installation rolls back completely; a system DLL's frames cannot be (they
// carry no unwind data the installer's runtime can read), and there the text
// and 150 stand in for a crash or a debugger, and the steps stay as they were.
TEST_F(RollbackMatrix, ProcessorFaultsAnywhereEndWith150AndRollBackWhereTheyUnwind)
{
    const struct {
        const char* label;
        const char* fault;
        const char* text;
        bool unwinds;
    } cases[] = {
        {"fault: own code, package writer", "access@line:Installing ", "EXCEPTION_ACCESS_VIOLATION", true},
        {"fault: own code, all steps done", "divide@stage:server", "EXCEPTION_INT_DIVIDE_BY_ZERO", true},
        {"fault: Crypto++, all steps done", "cryptopp@stage:server", "EXCEPTION_ACCESS_VIOLATION", true},
        {"fault: liblzma, package writer", "lzma@line:Installing ", "EXCEPTION_ACCESS_VIOLATION", true},
        {"fault: liblzma, COM server step", "lzma@line:Registering server ", "EXCEPTION_ACCESS_VIOLATION", true},
        {"fault: system DLL, all steps done", "system@stage:server", "EXCEPTION_ACCESS_VIOLATION", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Site site = UseSite("Vantrel-MFaults");
        const e2e::Snapshot before = Machine(site);
        const RunResult r = e2e::Run(e2e::BuildPath("VantrelFaultyInstaller.exe"),
                                     "-installDir=\"" + site.dir + "\" -acceptEULA", {{"VANTREL_TEST_FAULT", c.fault}});
        EXPECT_EQ(150u, r.exitCode) << r.out;
        ASSERT_FALSE(r.OutLines().empty());
        EXPECT_EQ(std::string("std::exception caught: ") + c.text, r.OutLines().back()) << r.out;
        const std::string differences = e2e::Differences(before, Machine(site));
        if (c.unwinds) {
            EXPECT_EQ("", differences) << r.out;
            EXPECT_TRUE(HasLineStartingWith(r, "Rollback: removing previously created " + site.dir)) << r.out;
        } else {
            EXPECT_FALSE(HasLineStartingWith(r, "Rollback: ")) << r.out;
        }
        Row row;
        row.label = c.label;
        row.exitCode = r.exitCode;
        row.outcome = differences.empty() ? "clean" : c.unwinds ? "NOT CLEAN" : "left as is";
        row.secondOutcome = "-";
        rows_.push_back(row);
        Cleanup(site);
    }
}

// A removal that fails part-way keeps the site's entry, so that running the
// uninstaller again finishes it, and then the machine is as before the
// installation.
TEST_F(RollbackMatrix, UninstallerFailingPartWayKeepsItsEntryAndASecondRunFinishes)
{
    const Site site = UseSite("Vantrel-MUninst");
    const std::vector<std::string> pendingBefore =
        e2e::ReadRegMultiString(kSessionManager, "PendingFileRenameOperations");
    const e2e::Snapshot before = Machine(site);
    RunResult r = e2e::RunInstaller("-installDir=\"" + site.dir + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;

    // A folder where a file of the installation was cannot be deleted as
    // the file.
    const std::string stuck = site.dir + "\\license.txt";
    ASSERT_TRUE(DeleteFileA(stuck.c_str()));
    ASSERT_TRUE(CreateDirectoryA(stuck.c_str(), nullptr));
    r = e2e::Run(site.dir + "\\uninst.exe", "\"" + site.name + "\" -unat");
    Row row;
    row.label = "uninstaller: a file cannot be deleted";
    row.exitCode = r.exitCode;
    EXPECT_EQ(13u, r.exitCode) << r.out;
    const bool entryKept = e2e::RegKeyExists(kUninstallKey + "\\" + site.name);
    EXPECT_TRUE(entryKept) << "the entry must stay for a second run";
    row.outcome = entryKept ? "entry kept" : "ENTRY LOST";
    EXPECT_TRUE(e2e::DirExists(stuck));

    // The uninstaller the entry names stayed with it, and tells what is left
    // to do.
    RemoveDirectoryA(stuck.c_str());
    r = e2e::Run(site.dir + "\\uninst.exe", "\"" + site.name + "\" -unat");
    row.secondExitCode = r.exitCode;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));

    // Kept by design: each run's temporary copy of the uninstaller is
    // deleted at the next start, and nothing else is.
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    const std::vector<std::string> pending = e2e::ReadRegMultiString(kSessionManager, "PendingFileRenameOperations");
    for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        if (std::find(pendingBefore.begin(), pendingBefore.end(), pending[i]) != pendingBefore.end())
            continue;
        EXPECT_NE(std::string::npos, pending[i].find(temp)) << "a reboot-time deletion outside the temporary folder";
    }
    if (pendingBefore.empty())
        e2e::DeleteRegValue(kSessionManager, "PendingFileRenameOperations");
    else
        e2e::WriteRegMultiString(kSessionManager, "PendingFileRenameOperations", pendingBefore);
    const std::string differences = e2e::Differences(before, Machine(site));
    EXPECT_EQ("", differences);
    row.secondOutcome = differences.empty() ? "clean" : "NOT CLEAN";
    rows_.push_back(row);
}

} // namespace
