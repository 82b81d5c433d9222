// Unattended installations run for real, and the machine looked at afterwards:
// the files, the Start-menu folder, the Uninstall entry and its uninstall
// parameters; and failures half-way, which must leave the machine as it was.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::PayloadFiles;
using e2e::RunInstaller;
using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

std::string Token(const std::string& name, const std::string& value)
{
    return " \"-" + name + "=" + value + "\"";
}

// The common Administrative Tools folder, which gets the third shortcut.
std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

const std::string kSettingsExtensionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.vrs";
const std::string kSettingsProgIdKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Corvane.Vantrel.4.10.Settings";

// The uninstall-parameter string of a complete installation: directory,
// package files, uninstaller, Start-menu folder, shortcuts, the default
// site's settings-file association, service, COM server, and the site's own
// Uninstall entry.
std::string ExpectedUninstallParam(const std::string& dir, const std::string& site, const std::string& startMenu)
{
    std::string param = site == "Vantrel" ? "\"-shareResWith=Lanterrow\"" : "";
    param += Token("delDir", dir);
    for (const std::string& name : PayloadFiles())
        param += Token(name == "Vantrel.exe" ? "delMainFile" : "delFile", dir + "\\" + name);
    param += Token("delFile", dir + "\\uninst.exe");
    param += Token("delDir", startMenu);
    param += Token("delFile", startMenu + "\\" + site + " Control Panel.lnk");
    param += Token("delFile", startMenu + "\\Uninstall " + site + ".lnk");
    if (!AdminToolsFolder().empty())
        param += Token("delFile", AdminToolsFolder() + "\\" + site + " Control Panel.lnk");
    if (site == "Vantrel") {
        param += Token("delRegKey", kSettingsExtensionKey);
        param += Token("delRegKey", kSettingsProgIdKey + "\\Shell\\Manage\\command");
        param += Token("delRegKey", kSettingsProgIdKey + "\\Shell\\Manage");
        param += Token("delRegKey", kSettingsProgIdKey + "\\Shell");
        param += Token("delRegKey", kSettingsProgIdKey);
        param += Token("rstFileAssoc", ".vrs:Corvane.Vantrel.4.10.Settings");
    }
    param += Token("unregSvc", dir + "\\Vantrel.exe");
    param += Token("unregSvr", dir + "\\VantrelCfgManip.dll");
    param += Token("delRegKey", kUninstallKey + "\\" + site);
    return param;
}

bool HasLineStartingWith(const RunResult& r, const std::string& start)
{
    for (const std::string& line : r.OutLines()) {
        if (line.compare(0, start.size(), start) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> LinesStartingWith(const RunResult& r, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : r.OutLines()) {
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line.substr(start.size()));
    }
    return found;
}

// Waits until the sample server signals from its install command, takes hold
// of a file of the installation (no delete sharing), and lets the server go on.
struct HeldFileOpener {
    HANDLE ready, gate;
    std::string path;
    HANDLE* file;

    static DWORD WINAPI Run(LPVOID self)
    {
        HeldFileOpener* o = static_cast<HeldFileOpener*>(self);
        if (WaitForSingleObject(o->ready, 60000) == WAIT_OBJECT_0) {
            *o->file = CreateFileA(o->path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        SetEvent(o->gate);
        return 0;
    }
};

// Each test installs a site of its own into a scratch folder and removes
// whatever an installation leaves behind when it ends.
class Install : public ::testing::Test {
protected:
    void UseSite(const std::string& scratch, const std::string& folderName, const std::string& site)
    {
        root_ = e2e::ScratchDir(scratch);
        dir_ = root_ + "\\" + folderName;
        site_ = site;
        startMenu_ = e2e::ProgramsFolder() + "\\Corvane " + site;
        Cleanup();
    }

    void TearDown() override
    {
        Cleanup();
        e2e::RemoveTree(root_);
    }

    void Cleanup()
    {
        e2e::DeleteRegTree(kUninstallKey + "\\" + site_);
        e2e::RemoveTree(startMenu_);
        DeleteServicesUnder(root_);
        DeleteCfgManipClassKey();
        e2e::RemoveTree(AdminToolsFolder() + "\\" + site_ + " Control Panel.lnk");
        if (site_ == "Vantrel") {
            e2e::DeleteRegTree(kSettingsExtensionKey);
            e2e::DeleteRegTree(kSettingsProgIdKey);
        }
        e2e::RemoveJournal(site_);
    }

    e2e::Snapshot Machine() const
    {
        return e2e::TakeSnapshot({root_, e2e::ProgramsFolder()}, {kUninstallKey, kSessionManager});
    }

    RunResult Installer(const std::string& options,
                        const std::vector<std::pair<std::string, std::string>>& env = {}) const
    {
        return RunInstaller("-installDir=\"" + dir_ + "\" -acceptEULA" + (options.empty() ? "" : " " + options),
                            env);
    }

    std::string root_, dir_, site_, startMenu_;
};

TEST_F(Install, DefaultSiteInstallsFilesStartMenuAndUninstallEntry)
{
    UseSite("DefaultSite", "Corvane Vantrel", "Vantrel");
    RunResult r = Installer("");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    ASSERT_FALSE(r.OutLines().empty());
    EXPECT_EQ("Corvane Vantrel 4.10 installation completed.", r.OutLines().back());
    EXPECT_EQ("", r.err);

    const std::vector<std::string> files = PayloadFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("payload\\" + name)), e2e::ReadWholeFile(dir_ + "\\" + name))
            << name;
    }
    EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("uninst.exe")), e2e::ReadWholeFile(dir_ + "\\uninst.exe"));
    EXPECT_TRUE(e2e::DirExists(startMenu_));
    EXPECT_TRUE(e2e::RegKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"));

    std::vector<std::string> installing = LinesStartingWith(r, "Installing ");
    std::vector<std::string> expectedInstalling;
    for (const std::string& name : files)
        expectedInstalling.push_back(dir_ + "\\" + name);
    expectedInstalling.push_back(dir_ + "\\uninst.exe");
    EXPECT_EQ(expectedInstalling, installing);

    const std::string key = kUninstallKey + "\\Vantrel";
    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {"DisplayName", "Corvane Vantrel 4.10 (remove only)"},
        {"DisplayIcon", dir_ + "\\uninst.exe"},
        {"UninstallString", "\"" + dir_ + "\\uninst.exe\" Vantrel "},
        {"UninstallParam", ExpectedUninstallParam(dir_, "Vantrel", startMenu_)},
        {"InstallDir", dir_},
        {"Version", "4.10"},
    };
    for (const auto& v : values) {
        std::string actual;
        EXPECT_TRUE(e2e::ReadRegString(key, v.name, actual)) << v.name;
        EXPECT_EQ(v.value, actual) << v.name;
    }
}

TEST_F(Install, NamedSiteHasNoShareTokenAndItsOwnEntry)
{
    UseSite("NamedSite", "Vantrel-Lab", "Vantrel-Lab");
    RunResult r = Installer("");
    ASSERT_EQ(0u, r.exitCode) << r.out;

    std::string param;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Lab", "UninstallParam", param));
    EXPECT_EQ(ExpectedUninstallParam(dir_, "Vantrel-Lab", startMenu_), param);
    EXPECT_EQ(' ', param.front());
    EXPECT_EQ(std::string::npos, param.find("shareResWith"));

    std::string uninstallString;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Lab", "UninstallString", uninstallString));
    EXPECT_EQ("\"" + dir_ + "\\uninst.exe\" Vantrel-Lab ", uninstallString);
    EXPECT_TRUE(e2e::DirExists(e2e::ProgramsFolder() + "\\Corvane Vantrel-Lab"));
}

// The libraries only the dialog needs stay out of an unattended run, which
// would pay for loading them (time, memory) and never use them. The default
// site takes every step, the file association and its shell notice included.
TEST_F(Install, UnattendedRunLoadsNoLibraryOfTheDialog)
{
    UseSite("NoDialogLibraries", "Corvane Vantrel", "Vantrel");
    std::vector<std::string> libraries;
    RunResult r = e2e::RunInstallerWatchingLibraries("-installDir=\"" + dir_ + "\" -acceptEULA", libraries);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_EQ("Corvane Vantrel 4.10 installation completed.", r.OutLines().back());

    const std::string all = e2e::LibraryList(libraries);
    // What the watch sees: the imports, the theme library loaded at start, and
    // OLE loaded for the shortcuts.
    for (const char* loaded : {"user32.dll", "shell32.dll", "uxtheme.dll", "ole32.dll"})
        EXPECT_TRUE(e2e::HasLibrary(libraries, loaded)) << loaded << ":" << all;
    for (const char* dialogOnly : {"comctl32.dll", "riched20.dll"})
        EXPECT_FALSE(e2e::HasLibrary(libraries, dialogOnly)) << dialogOnly << ":" << all;
}

// OLE comes when the first shortcut needs it, not before: a run that ends
// once the package is written (the uninstaller's file is in the way) has
// never had it, nor the RPC library under it, in memory.
TEST_F(Install, OleIsLoadedOnlyForTheStepsAfterThePackage)
{
    UseSite("OleLater", "Vantrel-Ole", "Vantrel-Ole");
    CreateDirectoryA(dir_.c_str(), nullptr);
    e2e::WriteWholeFile(dir_ + "\\uninst.exe", "an uninstaller of an earlier installation");
    std::vector<std::string> libraries;
    RunResult r = e2e::RunInstallerWatchingLibraries("-installDir=\"" + dir_ + "\" -acceptEULA", libraries);
    ASSERT_EQ(104u, r.exitCode) << r.out;
    ASSERT_TRUE(HasLineStartingWith(r, "Installing " + dir_ + "\\Vantrel.exe")) << r.out;

    const std::string all = e2e::LibraryList(libraries);
    EXPECT_TRUE(e2e::HasLibrary(libraries, "shell32.dll")) << all;
    for (const char* late : {"ole32.dll", "combase.dll", "rpcrt4.dll"})
        EXPECT_FALSE(e2e::HasLibrary(libraries, late)) << late << ":" << all;
}

// A directory given with blanks survives both quoting forms, and doubled
// backslashes collapse, so that scripts can quote paths as they like.
TEST_F(Install, QuotedAndEscapedDirectoriesAreTakenAsTyped)
{
    UseSite("Quoting", "Vantrel-Two Words", "Vantrel-Two Words");
    const struct {
        const char* what;
        std::string option;
    } forms[] = {
        {"quotes around the whole token", "\"-installDir=" + dir_ + "\""},
        {"quotes around the value", "-installDir=\"" + dir_ + "\""},
    };
    for (const auto& form : forms) {
        RunResult r = RunInstaller(form.option + " -acceptEULA");
        ASSERT_EQ(0u, r.exitCode) << form.what << "\n" << r.out;
        std::string installDir;
        ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site_, "InstallDir", installDir)) << form.what;
        EXPECT_EQ(dir_, installDir) << form.what;
        Cleanup();
        e2e::RemoveTree(dir_);
    }

    std::string doubled;
    for (char c : dir_) {
        doubled += c;
        if (c == '\\')
            doubled += c;
    }
    RunResult r = RunInstaller("\"-installDir=" + doubled + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    std::string installDir;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site_, "InstallDir", installDir));
    EXPECT_EQ(dir_, installDir);
}

// A backslash before a quote, and a doubled quote, put a literal quote into
// the value; Windows refuses such a directory name, and the message shows it.
TEST_F(Install, EscapedQuotesReachTheDirectoryName)
{
    UseSite("Quotes", "Vantrel", "Vantrel");
    const struct {
        const char* what;
        std::string arguments;
    } forms[] = {
        {"backslash before a quote", "-installDir=\"" + root_ + "\\a\\\"b\" -acceptEULA"},
        {"doubled quote", "\"-installDir=" + root_ + "\\a\"\"b\" -acceptEULA"},
    };
    for (const auto& form : forms) {
        RunResult r = RunInstaller(form.arguments);
        EXPECT_EQ(102u, r.exitCode) << form.what << "\n" << r.out;
        EXPECT_TRUE(HasLineStartingWith(r, "Unable to create target directory '" + root_ + "\\a\"b': "))
            << form.what << "\n" << r.out;
    }
}

// A relative directory is made absolute against the current directory, so
// the Uninstall entry keeps working from anywhere.
TEST_F(Install, RelativeDirectoryIsStoredAsAFullPath)
{
    UseSite("Relative", "Vantrel-Rel", "Vantrel-Rel");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(root_.c_str());
    RunResult r = RunInstaller("-installDir=Vantrel-Rel -acceptEULA");
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(0u, r.exitCode) << r.out;

    std::string installDir, uninstallString;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Rel", "InstallDir", installDir));
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Rel", "UninstallString", uninstallString));
    EXPECT_EQ(dir_, installDir);
    EXPECT_EQ("\"" + dir_ + "\\uninst.exe\" Vantrel-Rel ", uninstallString);
}

TEST_F(Install, TargetThatIsAFileExits101AndChangesNothing)
{
    UseSite("TargetIsFile", "Vantrel-File", "Vantrel-File");
    e2e::WriteWholeFile(dir_, "not a directory");
    e2e::Snapshot before = Machine();

    RunResult r = Installer("");
    EXPECT_EQ(101u, r.exitCode);
    EXPECT_TRUE(HasLineStartingWith(r, "Unable to create target directory '" + dir_ +
                                           "': The specified target path already exists and is not a "
                                           "directory, aborting"))
        << r.out;
    EXPECT_FALSE(HasLineStartingWith(r, "Rollback: ")) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

// The uninstaller step refuses to overwrite; the package files written before
// it are removed newest first, and the directory, which existed, stays.
TEST_F(Install, ExistingUninstallerWithoutForceExits104AndRollsBackNewestFirst)
{
    UseSite("UninstallerExists", "Vantrel-Old", "Vantrel-Old");
    CreateDirectoryA(dir_.c_str(), nullptr);
    e2e::WriteWholeFile(dir_ + "\\uninst.exe", "an uninstaller of an earlier installation");
    e2e::Snapshot before = Machine();

    RunResult r = Installer("");
    EXPECT_EQ(104u, r.exitCode);
    EXPECT_TRUE(HasLineStartingWith(r, "Target file '" + dir_ + "\\uninst.exe' already exists, aborting")) << r.out;

    std::vector<std::string> expectedRollback;
    const std::vector<std::string> files = PayloadFiles();
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        expectedRollback.push_back("removing previously created " + dir_ + "\\" + *it);
    EXPECT_EQ(expectedRollback, LinesStartingWith(r, "Rollback: "));
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

// A package file that cannot be created (a directory holds its name; -force
// lets the installer try to overwrite it): the files written so far go,
// newest first; the failure is reported with the system's reason.
TEST_F(Install, PackageFileThatCannotBeCreatedRollsBackTheFilesBeforeIt)
{
    UseSite("PackageFails", "Vantrel-Pkg", "Vantrel-Pkg");
    const std::vector<std::string> files = PayloadFiles();
    ASSERT_GE(files.size(), 2u);
    CreateDirectoryA(dir_.c_str(), nullptr);
    CreateDirectoryA((dir_ + "\\" + files.back()).c_str(), nullptr);
    e2e::Snapshot before = Machine();

    RunResult r = Installer("-force");
    EXPECT_EQ(150u, r.exitCode);
    EXPECT_TRUE(HasLineStartingWith(r, "std::exception caught: Error creating target installation file '" + dir_ +
                                           "\\" + files.back() +
                                           "' - CreateFile() failed with the following error: Windows error "))
        << r.out;
    std::vector<std::string> expectedRollback;
    for (size_t i = files.size() - 1; i-- > 0;)
        expectedRollback.push_back("removing previously created " + dir_ + "\\" + files[i]);
    EXPECT_EQ(expectedRollback, LinesStartingWith(r, "Rollback: "));
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

TEST_F(Install, NoRollbackLeavesEveryChangeInPlace)
{
    UseSite("NoRollback", "Vantrel-Keep", "Vantrel-Keep");
    const std::vector<std::string> files = PayloadFiles();
    ASSERT_GE(files.size(), 2u);
    CreateDirectoryA(dir_.c_str(), nullptr);
    CreateDirectoryA((dir_ + "\\" + files.back()).c_str(), nullptr);

    RunResult r = Installer("-force -noRollback");
    EXPECT_EQ(150u, r.exitCode);
    EXPECT_FALSE(HasLineStartingWith(r, "Rollback: ")) << r.out;
    for (size_t i = 0; i + 1 < files.size(); ++i)
        EXPECT_TRUE(e2e::FileExists(dir_ + "\\" + files[i])) << files[i];
    // The next run rolls the failed run back first.
    EXPECT_TRUE(e2e::FileExists(e2e::JournalPath(site_)));
}

// The server's install command fails after every step has run: the whole
// installation is rolled back and its exit code is the installer's. A file
// that another process holds open cannot be removed; it is reported and left
// to the next reboot, and the exit code stays the server's.
TEST_F(Install, FailingServerInstallRollsBackAndHeldFileIsLeftToReboot)
{
    UseSite("ServerFails", "Vantrel-Srv", "Vantrel-Srv");
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "VantrelE2E.InstallReady");
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, "VantrelE2E.InstallGate");
    ASSERT_TRUE(ready && gate);
    const std::vector<std::string> pendingBefore = e2e::ReadRegMultiString(kSessionManager, "PendingFileRenameOperations");
    const std::string held = dir_ + "\\readme.txt";

    HANDLE heldFile = INVALID_HANDLE_VALUE;
    RunResult r;
    {
        // The sample server signals "ready" from its install command and then
        // waits for the gate, so the test can take hold of a file in between.
        HeldFileOpener opener{ready, gate, held, &heldFile};
        HANDLE thread = CreateThread(nullptr, 0, &HeldFileOpener::Run, &opener, 0, nullptr);
        r = Installer("", {{"VANTREL_SAMPLE_INSTALL_EXIT", "3"},
                           {"VANTREL_SAMPLE_INSTALL_READY", "VantrelE2E.InstallReady"},
                           {"VANTREL_SAMPLE_INSTALL_GATE", "VantrelE2E.InstallGate"}});
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, heldFile) << "the sample server never signalled";
    EXPECT_EQ(3u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLineStartingWith(r, "File deletion failed: ")) << r.out;
    EXPECT_TRUE(HasLineStartingWith(r, "Scheduling file deletion on reboot")) << r.out;
    EXPECT_TRUE(HasLineStartingWith(r, "Rollback: unregistering uninstaller")) << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-Srv"));
    EXPECT_FALSE(e2e::FileExists(dir_ + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(held));

    const std::vector<std::string> pending = e2e::ReadRegMultiString(kSessionManager, "PendingFileRenameOperations");
    bool scheduled = false;
    for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        if (pending[i].size() >= held.size() &&
            lstrcmpiA(pending[i].substr(pending[i].size() - held.size()).c_str(), held.c_str()) == 0 &&
            pending[i + 1].empty())
            scheduled = true;
    }
    EXPECT_TRUE(scheduled) << "no reboot-time deletion of " << held;

    CloseHandle(heldFile);
    CloseHandle(ready);
    CloseHandle(gate);
    if (pendingBefore.empty())
        e2e::DeleteRegValue(kSessionManager, "PendingFileRenameOperations");
    else
        e2e::WriteRegMultiString(kSessionManager, "PendingFileRenameOperations", pendingBefore);
}

} // namespace

// A fresh named site whose server install command exits 3: every step is
// undone in the exact reverse of the transaction (the shortcuts among
// themselves in creation order), and the machine is as before, services and
// COM class included.
TEST_F(Install, ServerInstallExiting3UndoesEveryStepInReverse)
{
    UseSite("Reverse", "Vantrel-Reverse", "Vantrel-Reverse");
    const std::string classKey = std::string("HKEY_LOCAL_MACHINE\\") + VANTREL_CFGMANIP_CLASS_KEY;
    auto machine = [&] {
        e2e::Snapshot snap = e2e::TakeSnapshot({root_, e2e::ProgramsFolder(), AdminToolsFolder()},
                                               {kUninstallKey, classKey});
        e2e::AddServices(snap);
        return snap;
    };
    const e2e::Snapshot before = machine();

    RunResult r = Installer("", {{"VANTREL_SAMPLE_INSTALL_EXIT", "3"}});
    EXPECT_EQ(3u, r.exitCode) << r.out;

    std::vector<std::string> expected = {
        "unregistering uninstaller",
        "unregistering previously registered server " + dir_ + "\\VantrelCfgManip.dll",
        "unregistering previously registered service " + dir_ + "\\Vantrel.exe",
        "removing previously created shortcut " + startMenu_ + "\\" + site_ + " Control Panel.lnk",
        "removing previously created shortcut " + startMenu_ + "\\Uninstall " + site_ + ".lnk",
    };
    if (!AdminToolsFolder().empty())
        expected.push_back("removing previously created shortcut " + AdminToolsFolder() + "\\" + site_ +
                           " Control Panel.lnk");
    expected.push_back("removing previously created " + startMenu_);
    expected.push_back("removing previously created " + dir_ + "\\uninst.exe");
    const std::vector<std::string> files = PayloadFiles();
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        expected.push_back("removing previously created " + dir_ + "\\" + *it);
    expected.push_back("removing previously created " + dir_);
    EXPECT_EQ(expected, LinesStartingWith(r, "Rollback: ")) << r.out;

    EXPECT_FALSE(e2e::DirExists(startMenu_));
    EXPECT_FALSE(e2e::DirExists(dir_));
    EXPECT_EQ("", e2e::Differences(before, machine()));
}
