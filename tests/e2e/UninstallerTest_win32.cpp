// The real uninstaller undoing real installations: the installer installs,
// the registered "UninstallString" removes, and the machine is compared with
// a snapshot taken before the installation.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <shlobj.h>
#include <tlhelp32.h>

#include "product/CfgManipClass.h"
#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/support/ScopedRegistryValue_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";
const std::string kClassKey = std::string("HKEY_LOCAL_MACHINE\\") + VANTREL_CFGMANIP_CLASS_KEY;
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

std::string TempFolder()
{
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    return temp;
}

std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

struct Site {
    std::string name, dir, startMenu;
};

class Uninstaller : public ::testing::Test {
protected:
    Site UseSite(const std::string& folderName)
    {
        if (root_.empty()) {
            root_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
            // The COM class is one for every site: a test starts without it.
            DeleteCfgManipClassKey();
        }
        Site site;
        site.name = folderName.compare(0, 8, "Vantrel-") == 0 ? folderName : "Vantrel";
        site.dir = root_ + "\\" + folderName;
        site.startMenu = e2e::ProgramsFolder() + "\\Corvane " + site.name;
        sites_.push_back(site);
        Cleanup(site);
        return site;
    }

    void TearDown() override
    {
        for (const Site& site : sites_)
            Cleanup(site);
        if (!root_.empty())
            e2e::RemoveTree(root_);
        // An uninstaller started from its install directory hands over to a
        // copy in the temporary folder, which leaves its own file to the next
        // start; the test's copies go now, and pendingRenames_ puts the
        // machine's list of pending deletions back as it was.
        for (const std::string& path : NewPendingDeletions()) {
            if (path.compare(0, TempFolder().size(), TempFolder()) == 0)
                DeleteWhenEnded(path);
        }
    }

    // The deletions at reboot queued since the test began, as plain paths.
    std::vector<std::string> NewPendingDeletions() const
    {
        std::vector<std::string> added;
        const std::vector<std::string> pending = e2e::ReadRegMultiString(kSessionManager, kPendingRenames);
        for (size_t i = 0; i + 1 < pending.size(); i += 2) {
            if (std::find(pendingBefore_.begin(), pendingBefore_.end(), pending[i]) == pendingBefore_.end())
                added.push_back(pending[i].compare(0, 4, "\\??\\") == 0 ? pending[i].substr(4) : pending[i]);
        }
        return added;
    }

    // The copy may still be handing its result over when the test ends.
    static void DeleteWhenEnded(const std::string& path)
    {
        // The copy's file, and then the folder of its own that held it.
        if (e2e::DirExists(path)) {
            for (int tries = 0; tries < 100 && !RemoveDirectoryA(path.c_str()) && e2e::DirExists(path); ++tries)
                Sleep(100);
            EXPECT_FALSE(e2e::DirExists(path)) << "the folder of the uninstaller's copy " << path << " stays";
            return;
        }
        for (int tries = 0; tries < 100 && !DeleteFileA(path.c_str()) && e2e::FileExists(path); ++tries)
            Sleep(100);
        EXPECT_FALSE(e2e::FileExists(path)) << "the uninstaller's copy " << path << " still runs";
    }

    static void Cleanup(const Site& site)
    {
        e2e::DeleteRegTree(kUninstallKey + "\\" + site.name);
        e2e::RemoveJournal(site.name);
        e2e::RemoveTree(site.startMenu);
        e2e::RemoveTree(AdminToolsFolder() + "\\" + site.name + " Control Panel.lnk");
        DeleteServicesUnder(site.dir);
        if (site.name == "Vantrel") {
            e2e::DeleteRegTree(kClasses + "\\.vrs");
            e2e::DeleteRegTree(kClasses + "\\Corvane.Vantrel.4.10.Settings");
        }
    }

    // Everything an installation of these sites touches: files, Start menu,
    // Administrative Tools, the Uninstall entries, the settings-file
    // association, the COM class, the services. The maker's key is left out:
    // installations create it and keep it.
    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap = e2e::TakeSnapshot(
            {root_, e2e::ProgramsFolder(), AdminToolsFolder()},
            {kUninstallKey, kClasses + "\\.vrs", kClasses + "\\Corvane.Vantrel.4.10.Settings", kClassKey});
        e2e::AddServices(snap);
        return snap;
    }

    static void Install(const Site& site)
    {
        RunResult r = e2e::RunInstaller("-installDir=\"" + site.dir + "\" -acceptEULA");
        ASSERT_EQ(0u, r.exitCode) << r.out;
    }

    // Runs the registered command line, as a script or the system's list of
    // programs does, followed by extra options.
    static RunResult RunRegistered(const Site& site, const std::string& extra)
    {
        std::string command;
        if (!e2e::ReadRegString(kUninstallKey + "\\" + site.name, "UninstallString", command))
            ADD_FAILURE() << "no UninstallString for " << site.name;
        const size_t closing = command.find('"', 1);
        if (command.empty() || command[0] != '"' || closing == std::string::npos) {
            ADD_FAILURE() << "UninstallString not quoted: " << command;
            return {};
        }
        return e2e::Run(command.substr(1, closing - 1), command.substr(closing + 2) + extra);
    }

    ScopedRegistryValue pendingRenames_{kSessionManager, kPendingRenames};
    const std::vector<std::string> pendingBefore_ = e2e::ReadRegMultiString(kSessionManager, kPendingRenames);
    std::string root_;
    std::vector<Site> sites_;
};

// An environment variable of this process (and so of what it starts) for
// the object's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableA(m_name, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

// The process that started the sample server running from the folder: the
// uninstaller's relaunched copy, while it unregisters the service.
DWORD StarterOfSampleServer()
{
    DWORD starter = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, "Vantrel.exe") == 0)
            starter = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return starter;
}

bool HasLine(const RunResult& r, const std::string& text)
{
    for (const std::string& line : r.OutLines()) {
        if (line == text)
            return true;
    }
    return false;
}

TEST_F(Uninstaller, RoundTripOfANamedSiteLeavesTheMachineAsBefore)
{
    const Site site = UseSite("Vantrel-RoundTrip");
    const e2e::Snapshot before = Machine();
    Install(site);
    ASSERT_EQ(1u, ServicesUnder(site.dir).size());
    ASSERT_TRUE(CfgManipClassKeyExists());
    RunResult r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine())) << r.out;
}

TEST_F(Uninstaller, RoundTripOfTheDefaultSiteLeavesTheMachineAsBefore)
{
    const Site site = UseSite("Corvane Vantrel");
    const e2e::Snapshot before = Machine();
    Install(site);
    ASSERT_TRUE(e2e::RegKeyExists(kClasses + "\\.vrs"));
    RunResult r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine())) << r.out;
}

TEST_F(Uninstaller, RemovingOneOfTwoSitesLeavesTheOtherWhole)
{
    const Site lab = UseSite("Vantrel-Lab2");
    const Site main = UseSite("Corvane Vantrel");
    const e2e::Snapshot empty = Machine();
    Install(lab);
    Install(main);  // the COM class is the default site's now

    RunResult r = RunRegistered(lab, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(lab.dir, 10000));
    EXPECT_TRUE(ServicesUnder(lab.dir).empty());

    // The default site is whole: entry, files, shortcuts, association,
    // service and COM class, and it still uninstalls completely.
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel"));
    EXPECT_TRUE(e2e::FileExists(main.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(main.startMenu + "\\Vantrel Control Panel.lnk"));
    EXPECT_TRUE(e2e::RegKeyExists(kClasses + "\\.vrs"));
    EXPECT_EQ(1u, ServicesUnder(main.dir).size());
    EXPECT_EQ(main.dir + "\\VantrelCfgManip.dll", RegisteredCfgManipServer());

    r = RunRegistered(main, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(main.dir, 10000));
    EXPECT_EQ("", e2e::Differences(empty, Machine()));
}

TEST_F(Uninstaller, FilesTheProductCreatedAreKeptWithTheirDirectory)
{
    const Site site = UseSite("Vantrel-Keep");
    Install(site);
    e2e::WriteWholeFile(site.dir + "\\hostkey.pem", "host key");
    RunResult r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir + "\\uninst.exe", 10000));
    EXPECT_EQ("host key", e2e::ReadWholeFile(site.dir + "\\hostkey.pem"));
    EXPECT_FALSE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(HasLine(r, "Keeping " + site.dir + ": it holds what the installation did not put there: hostkey.pem"))
        << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));
}

// Installing over an installed 4.10 site runs its registered uninstaller with
// a section and an event: it hands the work to a copy of itself, ends with 1,
// and the copy's result arrives through the pair.
TEST_F(Uninstaller, AnUpgradeKeepsWhatTheProductCreatedAndRegistersOnlyTheNewInstallation)
{
    const Site site = UseSite("Vantrel-Upgrade");
    Install(site);
    std::string firstParam;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site.name, "UninstallParam", firstParam));
    e2e::WriteWholeFile(site.dir + "\\hostkey.pem", "host key");

    RunResult r = e2e::RunInstaller("-installDir=\"" + site.dir + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Uninstalling the existing " + site.name + " 4.10 installation")) << r.out;
    EXPECT_TRUE(HasLine(r, "Keeping " + site.dir + ": it holds what the installation did not put there: hostkey.pem"))
        << r.out;

    EXPECT_EQ("host key", e2e::ReadWholeFile(site.dir + "\\hostkey.pem"));
    EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("uninst.exe")), e2e::ReadWholeFile(site.dir + "\\uninst.exe"));
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(site.startMenu + "\\Uninstall " + site.name + ".lnk"));
    EXPECT_EQ(1u, ServicesUnder(site.dir).size());
    std::string param, version;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site.name, "UninstallParam", param));
    EXPECT_EQ(firstParam, param);
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site.name, "Version", version));
    EXPECT_EQ("4.10", version);

    r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir + "\\uninst.exe", 10000));
    EXPECT_EQ("host key", e2e::ReadWholeFile(site.dir + "\\hostkey.pem"));
}

TEST_F(Uninstaller, AFailedRemovalReachesTheInstallerThroughTheHandOff)
{
    const Site site = UseSite("Vantrel-HandOff13");
    Install(site);
    // A folder where a file of the installation was cannot be deleted as the
    // file.
    const std::string stuck = site.dir + "\\license.txt";
    ASSERT_TRUE(DeleteFileA(stuck.c_str()));
    ASSERT_TRUE(CreateDirectoryA(stuck.c_str(), nullptr));
    RunResult r = e2e::RunInstaller("-installDir=\"" + site.dir + "\" -acceptEULA");
    RemoveDirectoryA(stuck.c_str());
    EXPECT_EQ(107u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Uninstaller failed with error code 13: Uninstallation failed partally or completely"
                           " (use /Force flag to override uninstallation failure); aborting"))
        << r.out;

    // The entry stayed, and the uninstaller it names with it, so the site
    // can still be removed completely.
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\uninst.exe"));
    r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));
}

TEST_F(Uninstaller, WithoutItsInformationItEnds12AndRemovesNothing)
{
    const Site site = UseSite("Vantrel-NoInfo");
    Install(site);
    const std::string uninstaller = site.dir + "\\uninst.exe";
    e2e::DeleteRegValue(kUninstallKey + "\\" + site.name, "UninstallParam");
    const e2e::Snapshot before = Machine();
    RunResult r = e2e::Run(uninstaller, site.name + " -unat");
    EXPECT_EQ(12u, r.exitCode) << r.out;
    EXPECT_EQ("", e2e::Differences(before, Machine()));

    e2e::DeleteRegTree(kUninstallKey + "\\" + site.name);
    r = e2e::Run(uninstaller, site.name + " -unat");
    EXPECT_EQ(12u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
}

TEST_F(Uninstaller, AFileInUseIsDeletedAtRebootAndTheRestRemoved)
{
    const Site site = UseSite("Vantrel-InUse");
    Install(site);
    const std::string held = site.dir + "\\readme.txt";
    HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    RunResult r = RunRegistered(site, " -unat");
    CloseHandle(file);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Removing " + held + ": in use, scheduled for deletion on reboot")) << r.out;
    EXPECT_FALSE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));
    bool pending = false;
    for (const std::string& entry : e2e::ReadRegMultiString(
             "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations"))
        pending = pending || entry == "\\??\\" + held;
    EXPECT_TRUE(pending);
}

TEST_F(Uninstaller, ARealFailureEnds13KeepsTheEntryAndASecondRunFinishes)
{
    const Site site = UseSite("Vantrel-Stuck");
    Install(site);
    // A folder where a file of the installation was cannot be deleted as the
    // file.
    const std::string stuck = site.dir + "\\license.txt";
    ASSERT_TRUE(DeleteFileA(stuck.c_str()));
    ASSERT_TRUE(CreateDirectoryA(stuck.c_str(), nullptr));
    RunResult r = RunRegistered(site, " -unat");
    EXPECT_EQ(13u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Removing " + stuck + " failed: Windows error 5: Access denied.")) << r.out;
    EXPECT_FALSE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));
    // The uninstaller the entry names stays with it.
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\uninst.exe"));

    // The entry and its uninstaller finish the job.
    RemoveDirectoryA(stuck.c_str());
    r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));

    // Kept by design: the temporary copy of the first run is deleted at the
    // next start, and nothing else is.
    const std::vector<std::string> pending = NewPendingDeletions();
    EXPECT_FALSE(pending.empty()) << "the temporary copy of the first run is not queued for deletion";
    for (const std::string& path : pending)
        EXPECT_EQ(0u, path.find(TempFolder() + "Vantrel-")) << "a deletion at reboot outside the copy's folder";
}

TEST_F(Uninstaller, InteractiveNoRemovesNothingAndYesRemovesAllAndShowsTheOutcome)
{
    const Site site = UseSite("Vantrel-Asked");
    Install(site);
    const e2e::Snapshot installed = Machine();
    const std::string clicker = e2e::BuildPath("tests\\tools\\BoxClicker.exe");

    {
        e2e::Background no(clicker, "--timeout=60 \"Uninstall Corvane Vantrel\" &No");
        RunResult r = RunRegistered(site, "");
        RunResult box = no.Finish();
        EXPECT_EQ(0u, box.exitCode) << box.out;
        EXPECT_NE(std::string::npos, box.out.find("Do you want to remove Corvane Vantrel-Asked 4.10 (remove only)"));
        EXPECT_EQ(13u, r.exitCode) << r.out;
        EXPECT_EQ("", e2e::Differences(installed, Machine()));
    }
    {
        e2e::Background yes(clicker, "--timeout=60 \"Uninstall Corvane Vantrel\" &Yes");
        e2e::Background ok(clicker, "--timeout=60 \"Uninstallation Completed\" OK");
        RunResult r = RunRegistered(site, "");
        EXPECT_EQ(0u, yes.Finish().exitCode);
        RunResult outcome = ok.Finish();
        EXPECT_EQ(0u, outcome.exitCode) << outcome.out;
        EXPECT_NE(std::string::npos, outcome.out.find("was removed from this computer"));
        EXPECT_EQ(0u, r.exitCode) << r.out;
        EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));
        EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));
    }
}

// The copy that was to report the old site's removal ends without reporting
// while it unregisters the service: ended from outside (with exit code 0, as
// if it had succeeded), or by a fault in a thread of its own that no handler
// of its code sees. Either way the installer stops with 107 in bounded time
// with nothing of the new installation done, and the old site's entry stays
// for a second removal, which finishes.
TEST_F(Uninstaller, ACopyThatEndsWithoutReportingFailsTheUpgradeInBoundedTime)
{
    const struct {
        const char* site;
        bool fault;
        const char* lastLine;
    } cases[] = {
        {"Vantrel-EndedFromOutside", false,
         "The uninstaller's relaunched copy ended without reporting a result"
         " (use /Force flag to override uninstallation failure); aborting"},
        {"Vantrel-Faulted", true,
         "Uninstaller failed with error code 13: Uninstallation failed partally or completely"
         " (use /Force flag to override uninstallation failure); aborting"},
    };
    for (const auto& c : cases) {
        const Site site = UseSite(c.site);
        Install(site);
        const std::string events = "VantrelE2E-" + std::to_string(GetCurrentProcessId()) + "-" + c.site;
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (events + "-ready").c_str());
        HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, (events + "-gate").c_str());
        ScopedEnvironment readyName("VANTREL_SAMPLE_UNREG_READY", events + "-ready");
        ScopedEnvironment gateName("VANTREL_SAMPLE_UNREG_GATE", events + "-gate");

        const DWORD start = GetTickCount();
        e2e::Background installer(e2e::InstallerPath(), "-installDir=\"" + site.dir + "\" -acceptEULA");
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 60000)) << c.site;
        HANDLE copy = OpenProcess(PROCESS_ALL_ACCESS, FALSE, StarterOfSampleServer());
        ASSERT_NE(nullptr, copy) << c.site;
        if (c.fault) {
            // A thread that starts at an address where nothing is mapped.
            HANDLE thread = CreateRemoteThread(copy, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(0x10),
                                               nullptr, 0, nullptr);
            ASSERT_NE(nullptr, thread) << c.site;
            CloseHandle(thread);
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(copy, 30000)) << c.site;
        } else {
            ASSERT_TRUE(TerminateProcess(copy, 0)) << c.site;
            WaitForSingleObject(copy, 30000);
        }
        CloseHandle(copy);
        SetEvent(gate);
        const RunResult r = installer.Finish();
        EXPECT_LT(GetTickCount() - start, 60000u) << c.site;
        CloseHandle(ready);
        CloseHandle(gate);

        EXPECT_EQ(107u, r.exitCode) << r.out;
        // The removal comes before every step: its failure is the last line.
        const std::vector<std::string> lines = r.OutLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.lastLine, lines.back()) << r.out;
        if (c.fault)
            EXPECT_TRUE(HasLine(r, "Uninstallation failed: EXCEPTION_ACCESS_VIOLATION")) << r.out;
        EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name));
    }
    // The entries tell a copy of the uninstaller what is left to do.
    for (const auto& c : cases) {
        const RunResult r = e2e::Run(e2e::BuildPath("uninst.exe"), std::string("\"") + c.site + "\" -unat");
        EXPECT_EQ(0u, r.exitCode) << r.out;
        EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + c.site));
        EXPECT_TRUE(ServicesUnder(root_ + "\\" + c.site).empty());
    }
}

// An upgrade of the default site runs the old uninstaller right after it has
// made sure of the maker's key; the key stays, and so it does after the
// removal of the last site.
TEST_F(Uninstaller, TheMakersKeyOutlivesAnUpgradeAndTheLastRemoval)
{
    const std::string makerKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane";
    const Site site = UseSite("Corvane Vantrel");
    Install(site);
    RunResult r = e2e::RunInstaller("-installDir=\"" + site.dir + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::RegKeyExists(makerKey));
    r = RunRegistered(site, " -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));
    EXPECT_TRUE(e2e::RegKeyExists(makerKey));
}

}  // namespace

// An altered "UninstallParam": every token below names something outside the
// installation, each in another disguise. None of it is touched, each is
// refused by name, the run ends with 13 and keeps the entry; with the string
// as the installation wrote it, the next run finishes the job.
TEST_F(Uninstaller, AnAlteredStringRemovesNothingOutsideTheInstallation)
{
    const Site site = UseSite("Vantrel-Altered");
    const std::string decoys = root_ + "\\decoys";
    const std::string sibling = site.dir + "-Two";
    const std::string decoyKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VantrelDecoy";
    CreateDirectoryA(decoys.c_str(), nullptr);
    CreateDirectoryA((decoys + "\\empty").c_str(), nullptr);
    CreateDirectoryA(sibling.c_str(), nullptr);
    for (const std::string& file : {decoys + "\\win.ini", sibling + "\\keep.txt", root_ + "\\above.txt"})
        e2e::WriteWholeFile(file, "decoy");
    ASSERT_TRUE(CopyFileA(e2e::BuildPath("payload\\VantrelCfgManip.dll").c_str(), (decoys + "\\Decoy.dll").c_str(),
                          FALSE));
    e2e::WriteRegString(decoyKey + "\\Inner", "Value", "decoy");
    const std::string logDir = root_ + "\\log";
    CreateDirectoryA(logDir.c_str(), nullptr);

    Install(site);
    const std::string entry = kUninstallKey + "\\" + site.name;
    std::string recorded;
    ASSERT_TRUE(e2e::ReadRegString(entry, "UninstallParam", recorded));

    const struct {
        const char* what;
        std::string token;
    } altered[] = {
        {"a file elsewhere", "-delFile=" + decoys + "\\win.ini"},
        {"a folder elsewhere", "-delDir=" + decoys + "\\empty"},
        {"a registry key elsewhere", "-delRegKey=" + decoyKey},
        {"a way out with ..", "-delFile=" + site.dir + "\\..\\above.txt"},
        {"a sibling sharing the prefix", "-delFile=" + sibling + "\\keep.txt"},
        {"a \\\\?\\ path", "-delFile=\\\\?\\" + decoys + "\\win.ini"},
        {"a relative path", "-delFile=win.ini"},
        {"a COM server elsewhere", "-unregSvr=" + decoys + "\\Decoy.dll"},
        {"a service elsewhere", "-unregSvc=" + decoys + "\\Decoy.exe"},
        {"another site's entry", "-delRegKey=" + kUninstallKey + "\\Vantrel-Other"},
    };
    std::string param = recorded;
    for (const auto& a : altered)
        param += " \"" + a.token + "\"";
    e2e::WriteRegString(entry, "UninstallParam", param);
    e2e::WriteRegString(kUninstallKey + "\\Vantrel-Other", "DisplayName", "decoy");

    RunResult r = e2e::RunIn(e2e::BuildPath("uninst.exe"), "\"" + site.name + "\" -unat", decoys,
                             {{"VANTREL_SAMPLE_LOG_DIR", logDir}});
    EXPECT_EQ(13u, r.exitCode) << r.out;
    for (const auto& a : altered)
        EXPECT_TRUE(r.out.find("Refusing " + a.token + ": ") != std::string::npos) << a.what << "\n" << r.out;
    for (const std::string& file : {decoys + "\\win.ini", sibling + "\\keep.txt", root_ + "\\above.txt",
                                    decoys + "\\Decoy.dll"})
        EXPECT_TRUE(e2e::FileExists(file)) << file << " is gone";
    EXPECT_TRUE(e2e::DirExists(decoys + "\\empty"));
    EXPECT_TRUE(e2e::RegKeyExists(decoyKey + "\\Inner"));
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-Other"));
    EXPECT_EQ(std::string::npos, e2e::ReadWholeFile(logDir + "\\started.log").find("Decoy.dll:"))
        << "the decoy COM server was called";
    // What was the installation's is gone all the same; the entry stays.
    EXPECT_FALSE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::RegKeyExists(entry));

    e2e::WriteRegString(entry, "UninstallParam", recorded);
    r = e2e::Run(e2e::BuildPath("uninst.exe"), "\"" + site.name + "\" -unat");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(entry));

    e2e::DeleteRegTree(decoyKey);
    e2e::DeleteRegTree(kUninstallKey + "\\Vantrel-Other");
}
