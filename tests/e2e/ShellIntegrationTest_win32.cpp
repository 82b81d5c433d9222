// What an unattended installation hands to the shell, looked at on the
// machine afterwards: the shortcut files as the shell reads them, and the
// settings-file association of the default site; and the failures of both,
// after which the machine must be as it was.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/KeyAccess_win32.h"
#include "tests/support/ScopedRegistryValue_win32.h"
#include "tests/support/ShortcutFileReader_win32.h"

using e2e::RunInstaller;
using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";
const std::string kExtensionKey = kClasses + "\\.vrs";
const std::string kProgId = "Corvane.Vantrel.4.10.Settings";
const std::string kProgIdKey = kClasses + "\\" + kProgId;

// Returns the shell's path for the folder, or an empty string when the call fails, because the
// buffer starts zeroed and the call's result is ignored. SetUp relies on that empty result to stop
// early.
std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

// Builds one uninstall token with its leading blank. For example, Token("delFile", "C:\\a.lnk")
// gives the text blank, quote, -delFile=C:\a.lnk, quote. Concatenated tokens reproduce a run of
// UninstallParam, so one find() checks both their presence and their order.
std::string Token(const std::string& name, const std::string& value)
{
    return " \"-" + name + "=" + value + "\"";
}

// Keeps the installer's output lines in their printed order. A line shorter than the prefix
// compares unequal, so it never matches.
std::vector<std::string> LinesStartingWith(const RunResult& r, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : r.OutLines())
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line);
    return found;
}

bool HasLine(const RunResult& r, const std::string& wanted)
{
    for (const std::string& line : r.OutLines())
        if (line == wanted)
            return true;
    return false;
}

// Nobody may set a value of the key; it is created when missing.
void RefuseValues(const std::string& subkeyOfMachine)
{
    SetMachineKeyAccess(subkeyOfMachine, RefuseValuesAccess);
}

// Here file is the .lnk path, and the other three fields are what the shell must read back from
// it.
struct ExpectedShortcut {
    std::string file, target, arguments, description;
};

class ShellIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read once per test before anything else. UseSite builds the Administrative Tools
        // shortcut path from this value, so it must be set before any UseDirectory or UseSite
        // call.
        adminTools_ = SpecialFolder(CSIDL_COMMON_ADMINTOOLS);
        // This prefix knows the folder; the installer is then to make the third shortcut.
        ASSERT_FALSE(adminTools_.empty());
    }

    // Installs into a scratch folder given with -installDir.
    void UseDirectory(const std::string& scratch, const std::string& folderName, const std::string& site)
    {
        // The scratch root is what TearDown deletes. The install folder lies inside it, so
        // deleting the root also takes the installed files.
        root_ = e2e::ScratchDir(scratch);
        dir_ = root_ + "\\" + folderName;
        UseSite(site);
    }

    // Sets every site-dependent path, then removes what an earlier run of the same site may have
    // left. Cleanup needs site_ and dir_, so dir_ must be set before this is called.
    void UseSite(const std::string& site)
    {
        site_ = site;
        startMenu_ = e2e::ProgramsFolder() + "\\Corvane " + site;
        adminShortcut_ = adminTools_ + "\\" + site + " Control Panel.lnk";
        Cleanup();
    }

    void TearDown() override
    {
        Cleanup();
        // The root stays empty when a test installs outside a scratch folder, as the named-site
        // test does. Nothing is deleted then.
        if (!root_.empty())
            e2e::RemoveTree(root_);
    }

    // There is no uninstaller to run yet: the test removes what was installed.
    void Cleanup()
    {
        // The check is false until a test chooses a site; before that there is nothing to remove.
        if (!site_.empty())
            e2e::RemoveSite(site_, dir_);
    }

    e2e::Snapshot Machine() const
    {
        // Covers the folders and keys an installation can touch. Differences() of two such
        // snapshots is empty when the machine came back to the earlier state.
        return e2e::TakeSnapshot({root_, e2e::ProgramsFolder(), adminTools_},
                                 {kUninstallKey, kSessionManager, kExtensionKey, kProgIdKey});
    }

    RunResult Installer(const std::string& options) const
    {
        // For example, with dir_ C:\X and options "-force", the command line is -installDir="C:\X"
        // -acceptEULA -force.
        return RunInstaller("-installDir=\"" + dir_ + "\" -acceptEULA" + (options.empty() ? "" : " " + options));
    }

    std::vector<ExpectedShortcut> Shortcuts() const
    {
        // The list follows creation order: the control-panel and uninstall shortcuts in the site's
        // Start-menu folder, then the Administrative Tools one. Token sequences, rollback checks
        // and the [0], [1] indices all depend on this order. Only the uninstall shortcut takes
        // arguments, namely the site name, and the third description is the same for every site.
        return {
            {startMenu_ + "\\" + site_ + " Control Panel.lnk", dir_ + "\\hostctrl.exe", "",
             "Corvane " + site_ + " 4.10 Control Panel"},
            {startMenu_ + "\\Uninstall " + site_ + ".lnk", dir_ + "\\uninst.exe", site_,
             "Uninstall Corvane Vantrel 4.10"},
            {adminShortcut_, dir_ + "\\hostctrl.exe", "", "Corvane Vantrel 4.10 Control Panel"},
        };
    }

    void ExpectShortcutFiles() const
    {
        // An ASSERT here returns only from this helper, so the test goes on past an unreadable
        // shortcut. Each shortcut must run in the install folder and take its icon from its own
        // target at index 0.
        for (const ExpectedShortcut& s : Shortcuts()) {
            const ShortcutContents read = ReadShortcutFile(s.file);
            ASSERT_TRUE(read.loaded) << s.file;
            EXPECT_EQ(s.target, read.target) << s.file;
            EXPECT_EQ(s.arguments, read.arguments) << s.file;
            EXPECT_EQ(dir_, read.workingDirectory) << s.file;
            EXPECT_EQ(s.description, read.description) << s.file;
            EXPECT_EQ(s.target, read.iconFile) << s.file;
            EXPECT_EQ(0, read.iconIndex) << s.file;
        }
    }

    std::string UninstallParam() const
    {
        // When the value is missing, the test records a failure and gets an empty string, so every
        // later find() fails as well.
        std::string param;
        EXPECT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site_, "UninstallParam", param));
        return param;
    }

    std::string ShortcutTokens() const
    {
        std::string tokens;
        // One delFile token per shortcut, in creation order.
        for (const ExpectedShortcut& s : Shortcuts())
            tokens += Token("delFile", s.file);
        return tokens;
    }

    std::string AssociationTokens() const
    {
        // The expected order is the extension key, then the ProgID's subkeys deepest first, then
        // the ProgID key, and finally the token that restores the extension's association.
        return Token("delRegKey", kExtensionKey) + Token("delRegKey", kProgIdKey + "\\Shell\\Manage\\command") +
               Token("delRegKey", kProgIdKey + "\\Shell\\Manage") + Token("delRegKey", kProgIdKey + "\\Shell") +
               Token("delRegKey", kProgIdKey) + Token("rstFileAssoc", ".vrs:" + kProgId);
    }

    std::string adminTools_, root_, dir_, site_, startMenu_, adminShortcut_;
};

std::string Default(const std::string& key)
{
    std::string value = "<none>";
    e2e::ReadRegString(key, "", value);
    return value;
}

TEST_F(ShellIntegration, DefaultSiteGetsThreeShortcutsAndTheAssociation)
{
    UseDirectory("ShellDefault", "Corvane Vantrel", "Vantrel");
    RunResult r = Installer("");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    ExpectShortcutFiles();

    EXPECT_EQ(kProgId, Default(kExtensionKey));
    EXPECT_EQ("Corvane Vantrel settings file", Default(kProgIdKey));
    EXPECT_EQ(dir_ + "\\hoststgs.exe,3", Default(kProgIdKey + "\\DefaultIcon"));
    EXPECT_EQ("Manage", Default(kProgIdKey + "\\Shell"));
    EXPECT_EQ("Manage", Default(kProgIdKey + "\\Shell\\Manage"));
    EXPECT_EQ("\"" + dir_ + "\\hoststgs.exe\" \"%1\"", Default(kProgIdKey + "\\Shell\\Manage\\command"));
    EXPECT_TRUE(HasLine(r, "Registering file association for extension '.vrs'")) << r.out;

    // The shell's tokens follow the Start-menu folder's, in creation order.
    const std::string param = UninstallParam();
    // Searching for the whole concatenation requires the Start-menu folder, shortcut and
    // association tokens to be adjacent and in this order.
    EXPECT_NE(std::string::npos, param.find(Token("delDir", startMenu_) + ShortcutTokens() + AssociationTokens()))
        << param;
}

TEST_F(ShellIntegration, NamedSiteGetsShortcutsNamedAfterItAndNoAssociation)
{
    // The process id makes the site name unique per test run. The site goes under Program Files
    // and not a scratch folder, so root_ stays empty.
    const std::string site = "Vantrel-Shell" + std::to_string(GetCurrentProcessId());
    dir_ = SpecialFolder(CSIDL_PROGRAM_FILES) + "\\" + site;
    UseSite(site);
    // The key's earlier presence is recorded so the test can check the installer left it as found,
    // instead of demanding that it be absent.
    const bool associated = e2e::RegKeyExists(kExtensionKey);

    RunResult r = RunInstaller("-site=" + site + " -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    ExpectShortcutFiles();

    const std::string param = UninstallParam();
    EXPECT_NE(std::string::npos, param.find(Token("delDir", startMenu_) + ShortcutTokens())) << param;
    EXPECT_EQ(std::string::npos, param.find("rstFileAssoc")) << param;
    EXPECT_EQ(std::string::npos, param.find("Classes")) << param;
    EXPECT_EQ(associated, e2e::RegKeyExists(kExtensionKey));
    EXPECT_TRUE(LinesStartingWith(r, "Registering file association").empty()) << r.out;
}

// A directory holds the name of the Administrative Tools shortcut, so the
// third shortcut cannot be saved.
TEST_F(ShellIntegration, ShortcutThatCannotBeSavedStopsAndEverythingGoes)
{
    UseDirectory("ShellShortcutFails", "Vantrel-ShellLnk", "Vantrel-ShellLnk");
    ASSERT_TRUE(CreateDirectoryA(adminShortcut_.c_str(), nullptr));
    // Taken after the blocking directory exists, so that directory counts as part of the state the
    // rollback must restore.
    const e2e::Snapshot before = Machine();

    RunResult r = Installer("");
    EXPECT_EQ(105u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Creating shortcut '" + adminShortcut_ + "' failed: IPersistFile::Save() failed, aborting"))
        << r.out;
    const std::vector<std::string> rollback = LinesStartingWith(r, "Rollback: ");
    const std::vector<ExpectedShortcut> shortcuts = Shortcuts();
    // Rollback undoes in reverse: the shortcuts already made, then the Start-menu folder, and last
    // the install folder. Lines in between are not checked, hence back().
    ASSERT_GE(rollback.size(), 3u) << r.out;
    EXPECT_EQ("Rollback: removing previously created shortcut " + shortcuts[0].file, rollback[0]);
    EXPECT_EQ("Rollback: removing previously created shortcut " + shortcuts[1].file, rollback[1]);
    EXPECT_EQ("Rollback: removing previously created " + startMenu_, rollback[2]);
    EXPECT_EQ("Rollback: removing previously created " + dir_, rollback.back());
    EXPECT_EQ("", e2e::Differences(before, Machine()));
    // The blocking directory was made by the test, so the test removes it.
    e2e::RemoveTree(adminShortcut_);
}

TEST_F(ShellIntegration, ShortcutFailureAcceptedWithForceLeavesItOut)
{
    UseDirectory("ShellShortcutForced", "Vantrel-ShellForce", "Vantrel-ShellForce");
    ASSERT_TRUE(CreateDirectoryA(adminShortcut_.c_str(), nullptr));

    RunResult r = Installer("-force");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Warning: creating shortcut '" + adminShortcut_ + "' failed: IPersistFile::Save() failed"))
        << r.out;
    const std::vector<ExpectedShortcut> shortcuts = Shortcuts();
    const std::string param = UninstallParam();
    EXPECT_NE(std::string::npos, param.find(Token("delDir", startMenu_) + Token("delFile", shortcuts[0].file) +
                                            Token("delFile", shortcuts[1].file)))
        << param;
    // Neither a delFile token nor any other token may name the path that holds the directory.
    EXPECT_EQ(std::string::npos, param.find(adminShortcut_)) << "no token for the shortcut that was not saved";
    EXPECT_TRUE(e2e::FileExists(shortcuts[0].file));
    EXPECT_TRUE(e2e::FileExists(shortcuts[1].file));
}

// An Internet Explorer older than 4.71.1712 keeps the installer from asking
// the shell, and without the registry's entry and on a system that kept no
// folder of its own, there is no Administrative Tools folder: two shortcuts.
TEST_F(ShellIntegration, WithoutAnAdministrativeToolsFolderOnlyTwoShortcuts)
{
    UseDirectory("ShellNoAdminTools", "Vantrel-ShellTwo", "Vantrel-ShellTwo");
    RunResult r;
    {
        // The inner block ends both registry overrides right after the run, before any assertion.
        ScopedRegistryValue oldBrowser(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", "Version",
                                       std::string("4.70.1300"));
        ScopedRegistryValue noEntry(HKEY_LOCAL_MACHINE,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                    "Common Administrative Tools", std::nullopt);
        r = Installer("");
    }
    ASSERT_EQ(0u, r.exitCode) << r.out;
    const std::vector<ExpectedShortcut> shortcuts = Shortcuts();
    // Exactly two creation lines, in this order; no line may mention the Administrative Tools
    // shortcut.
    EXPECT_EQ((std::vector<std::string>{"Creating shortcut " + shortcuts[0].file,
                                        "Creating shortcut " + shortcuts[1].file}),
              LinesStartingWith(r, "Creating shortcut "));
    EXPECT_TRUE(e2e::FileExists(shortcuts[0].file));
    EXPECT_TRUE(e2e::FileExists(shortcuts[1].file));
    EXPECT_FALSE(e2e::FileExists(adminShortcut_));
    const std::string param = UninstallParam();
    EXPECT_NE(std::string::npos, param.find(Token("delDir", startMenu_) + Token("delFile", shortcuts[0].file) +
                                            Token("delFile", shortcuts[1].file)))
        << param;
    EXPECT_EQ(std::string::npos, param.find(adminShortcut_)) << param;
}

// Without the shell's answer and without either "Programs" entry, the
// system names no Start-menu folder. The installation stops (with -force
// too) and rolls back, and nothing is made in the current directory, where
// the folder's name alone would otherwise have put it.
TEST_F(ShellIntegration, WithoutAStartMenuFolderNothingIsCreatedInTheCurrentDirectory)
{
    UseDirectory("ShellNoStartMenu", "Vantrel-ShellNoMenu", "Vantrel-ShellNoMenu");
    // The installer runs with this folder as its current directory; the snapshot of it taken empty
    // is compared after each run.
    const std::string workDir = e2e::ScratchDir("ShellNoStartMenuCwd");
    const e2e::Snapshot before = Machine();
    const e2e::Snapshot emptyWorkDir = e2e::TakeSnapshot({workDir}, {});
    // The same failure and the same unchanged machine are expected with and without -force.
    for (const char* force : {"", " -force"}) {
        RunResult r;
        {
            ScopedRegistryValue oldBrowser(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", "Version",
                                           std::string("4.70.1300"));
            ScopedRegistryValue noPrograms(HKEY_CURRENT_USER,
                                           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                           "Programs", std::nullopt);
            ScopedRegistryValue noUserPrograms(
                HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                "Programs", std::nullopt);
            r = e2e::RunCommandLine("\"" + e2e::InstallerPath() + "\" -installDir=\"" + dir_ + "\" -acceptEULA" + force,
                                    workDir);
        }
        EXPECT_EQ(102u, r.exitCode) << r.out;
        EXPECT_TRUE(HasLine(r, "Unable to create target directory 'Corvane " + site_ +
                                   "': Not a full path: the system gave no folder to create it in"))
            << r.out;
        // An empty difference here means no relative "Corvane <site>" folder appeared in the
        // current directory.
        EXPECT_EQ("", e2e::Differences(emptyWorkDir, e2e::TakeSnapshot({workDir}, {}))) << "in the current directory";
        EXPECT_EQ("", e2e::Differences(before, Machine())) << r.out;
    }
    e2e::RemoveTree(workDir);
}

// The ProgID key refuses its values, after the extension key was already
// rewritten. Without -force the installation stops, and the extension gets
// its earlier association back (or loses the key it did not have).
TEST_F(ShellIntegration, AssociationThatCannotBeWrittenStopsAndEverythingGoes)
{
    // The first pass has an earlier association ("txtfile") on the extension; the second has no
    // extension key at all.
    for (const std::string previous : {"txtfile", ""}) {
        UseDirectory("ShellAssociationFails", "Corvane Vantrel", "Vantrel");
        if (!previous.empty()) {
            HKEY key;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.vrs", 0, nullptr, 0,
                                                     KEY_SET_VALUE, nullptr, &key, nullptr));
            RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous.c_str()),
                           static_cast<DWORD>(previous.size() + 1));
            RegCloseKey(key);
        }
        // Passes a fatal failure inside the helper on to the test, which then stops.
        ASSERT_NO_FATAL_FAILURE(RefuseValues("SOFTWARE\\Classes\\" + kProgId));
        // Taken after the extension and the locked ProgID are prepared, so the rollback must
        // restore exactly this state.
        const e2e::Snapshot before = Machine();

        RunResult r = Installer("");
        EXPECT_EQ(112u, r.exitCode) << r.out;
        const std::vector<std::string> failed =
            LinesStartingWith(r, "Registering file association for extension '.vrs' failed. Reason: ");
        ASSERT_EQ(1u, failed.size()) << r.out;
        // ", aborting" is 10 characters, so this checks the line's ending.
        EXPECT_EQ(", aborting", failed[0].substr(failed[0].size() - 10));

        const std::vector<std::string> rollback = LinesStartingWith(r, "Rollback: ");
        // At least four lines: the association first, then the three shortcuts in creation order.
        ASSERT_GE(rollback.size(), 4u) << r.out;
        EXPECT_EQ("Rollback: removing previously created file association for extension .vrs", rollback[0]);
        const std::vector<ExpectedShortcut> shortcuts = Shortcuts();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ("Rollback: removing previously created shortcut " + shortcuts[i].file, rollback[i + 1]);
        EXPECT_EQ(previous.empty() ? "<none>" : previous, Default(kExtensionKey));
        EXPECT_EQ(!previous.empty(), e2e::RegKeyExists(kExtensionKey));
        EXPECT_EQ("", e2e::Differences(before, Machine())) << "previous association '" << previous << "'";
        // Clears this pass's site before the next pass prepares its own extension key.
        Cleanup();
    }
}

TEST_F(ShellIntegration, AssociationFailureAcceptedWithForceKeepsTheExtensionKey)
{
    UseDirectory("ShellAssociationForced", "Corvane Vantrel", "Vantrel");
    ASSERT_NO_FATAL_FAILURE(RefuseValues("SOFTWARE\\Classes\\" + kProgId));

    RunResult r = Installer("-force");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_EQ(1u, LinesStartingWith(r, "Warning: registering file association for extension '.vrs' failed. Reason: ")
                      .size())
        << r.out;
    // With -force the rewritten extension key stays, still naming the ProgID even though the
    // ProgID key could not be written.
    EXPECT_EQ(kProgId, Default(kExtensionKey));
    // Only what was written has its token; the restore token follows anyway.
    EXPECT_NE(std::string::npos, UninstallParam().find(ShortcutTokens() + Token("delRegKey", kExtensionKey) +
                                                       Token("rstFileAssoc", ".vrs:" + kProgId)))
        << UninstallParam();
}

}  // namespace
