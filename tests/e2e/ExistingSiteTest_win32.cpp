// Reinstalling over an existing site: the installer removes the installed
// site first by running its uninstaller, registered or freshly extracted, and
// goes on, asks, or stops with 107 according to the uninstaller's result.
// The registered uninstaller is SteerableUninstaller, told its result through
// the environment and recording its command line; the freshly extracted one
// is the installer's own uninstaller, run on a real installation of the site
// that is registered as an older version.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kSessionManager = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kForceHint[] = " (use /Force flag to override uninstallation failure); aborting";

std::string TempDir()
{
    char path[MAX_PATH + 1] = {};
    GetTempPathA(sizeof path, path);
    return path;
}

std::string SteerableUninstaller()
{
    return e2e::BuildPath("tests\\tools\\SteerableUninstaller.exe");
}

// The lines of a log, without their line ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& text)
{
    RunResult r;
    r.out = text;
    std::vector<std::string> lines = r.OutLines();
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    return lines;
}

bool IsLowerHex(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f'))
            return false;
    }
    return true;
}

// line is start + " -unat -result=<hex> -done=<hex>", two different handles.
::testing::AssertionResult HasHandOffSuffix(const std::string& line, const std::string& start)
{
    const std::string head = start + " -unat -result=";
    if (line.compare(0, head.size(), head) != 0)
        return ::testing::AssertionFailure() << "'" << line << "' does not start with '" << head << "'";
    const std::string rest = line.substr(head.size());
    const size_t done = rest.find(" -done=");
    if (done == std::string::npos)
        return ::testing::AssertionFailure() << "no -done= in '" << line << "'";
    const std::string section = rest.substr(0, done), event = rest.substr(done + 7);
    if (!IsLowerHex(section) || !IsLowerHex(event) || section == event)
        return ::testing::AssertionFailure() << "handles '" << section << "' and '" << event << "' in '" << line << "'";
    return ::testing::AssertionSuccess();
}

bool HasLine(const RunResult& r, const std::string& line)
{
    for (const std::string& l : r.OutLines()) {
        if (l == line)
            return true;
    }
    return false;
}

bool HasLineStartingWith(const RunResult& r, const std::string& start)
{
    for (const std::string& l : r.OutLines()) {
        if (l.compare(0, start.size(), start) == 0)
            return true;
    }
    return false;
}

// The lines from the "Uninstalling the existing" line on, up to the first
// "Installing " line (or the end).
std::vector<std::string> RemovalLines(const RunResult& r)
{
    std::vector<std::string> found;
    bool in = false;
    for (const std::string& l : r.OutLines()) {
        if (l.compare(0, 26, "Uninstalling the existing ") == 0)
            in = true;
        if (l.compare(0, 11, "Installing ") == 0)
            break;
        if (in)
            found.push_back(l);
    }
    return found;
}

bool IsPendingDeletion(const std::string& path)
{
    const std::vector<std::string> pending = e2e::ReadRegMultiString(kSessionManager, "PendingFileRenameOperations");
    for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        const std::string& source = pending[i];
        if (source.size() >= path.size() && pending[i + 1].empty() &&
            lstrcmpiA(source.substr(source.size() - path.size()).c_str(), path.c_str()) == 0)
            return true;
    }
    return false;
}

// Each test uses a site of its own in a scratch folder, with a registered
// Uninstall entry made by the test; whatever the installer or the
// uninstallers leave is removed afterwards, and the pending deletions at
// reboot are put back as they were.
class ExistingSite : public ::testing::Test {
protected:
    void UseSite(const std::string& site)
    {
        site_ = site;
        root_ = e2e::ScratchDir(site);
        dir_ = root_ + "\\" + site;
        key_ = kUninstallKey + "\\" + site;
        subkey_ = key_.substr(std::string("HKEY_LOCAL_MACHINE\\").size());
        startMenu_ = e2e::ProgramsFolder() + "\\Corvane " + site;
        log_ = TempDir() + site + "-uninstaller.log";
        copiesBefore_ = TemporaryCopies();
        Cleanup();
    }

    void TearDown() override
    {
        Cleanup();
        e2e::RemoveTree(root_);
    }

    void Cleanup()
    {
        e2e::DeleteRegTree(key_);
        e2e::RemoveTree(startMenu_);
        DeleteServicesUnder(dir_);
        DeleteCfgManipClassKey();
        e2e::RemoveTree(dir_);
        DeleteFileA(log_.c_str());
        DeleteFileA((TempDir() + "uninst.exe").c_str());
        for (const std::string& copy : NewTemporaryCopies()) {
            DeleteFileA(copy.c_str());
            RemoveDirectoryA(copy.substr(0, copy.rfind('\\')).c_str());
        }
    }

    // The Uninstall entry of an installed site; a value given as nothing is
    // left out.
    void Register(const std::optional<std::string>& version, const std::optional<std::string>& uninstallString)
    {
        e2e::DeleteRegTree(key_);
        e2e::WriteRegString("HKEY_LOCAL_MACHINE\\" + subkey_, "InstallDir", dir_);
        if (version)
            e2e::WriteRegString("HKEY_LOCAL_MACHINE\\" + subkey_, "Version", *version);
        if (uninstallString)
            e2e::WriteRegString("HKEY_LOCAL_MACHINE\\" + subkey_, "UninstallString", *uninstallString);
    }

    // The registered uninstaller as the uninstaller registration writes it:
    // the quoted path, the site name and a blank.
    std::string SteerableUninstallString() const { return "\"" + SteerableUninstaller() + "\" " + site_ + " "; }

    RunResult Installer(const std::string& options, Env env = {}) const
    {
        env.push_back({"VANTREL_TEST_UNINSTALLER_LOG", log_});
        return e2e::RunInstaller("-installDir=\"" + dir_ + "\" -acceptEULA" + (options.empty() ? "" : " " + options),
                                 env);
    }

    e2e::Snapshot Machine() const
    {
        return e2e::TakeSnapshot({root_, e2e::ProgramsFolder()}, {kUninstallKey, kSessionManager});
    }

    // A real installation of the site, registered as an older version.
    void InstallAsVersion(const char* version)
    {
        RunResult r = Installer("");
        ASSERT_EQ(0u, r.exitCode) << r.out;
        e2e::WriteRegString("HKEY_LOCAL_MACHINE\\" + subkey_, "Version", version);
    }

    // The temporary copies: every file in a folder "Vantrel-*" of the
    // temporary folder, as full paths.
    static std::vector<std::string> TemporaryCopies()
    {
        std::vector<std::string> copies;
        WIN32_FIND_DATAA folder;
        HANDLE folders = FindFirstFileA((TempDir() + "Vantrel-*").c_str(), &folder);
        if (folders == INVALID_HANDLE_VALUE)
            return copies;
        do {
            if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            const std::string dir = TempDir() + folder.cFileName;
            WIN32_FIND_DATAA file;
            HANDLE files = FindFirstFileA((dir + "\\*").c_str(), &file);
            if (files == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (!(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    copies.push_back(dir + "\\" + file.cFileName);
            } while (FindNextFileA(files, &file));
            FindClose(files);
        } while (FindNextFileA(folders, &folder));
        FindClose(folders);
        return copies;
    }

    // The copies made since the site was taken into use.
    std::vector<std::string> NewTemporaryCopies() const
    {
        std::vector<std::string> added;
        for (const std::string& copy : TemporaryCopies()) {
            if (std::find(copiesBefore_.begin(), copiesBefore_.end(), copy) == copiesBefore_.end())
                added.push_back(copy);
        }
        return added;
    }

    std::string InstalledVersion() const
    {
        std::string version;
        e2e::ReadRegString(key_, "Version", version);
        return version;
    }

    std::string site_, root_, dir_, key_, subkey_, startMenu_, log_;
    e2e::PendingDeletionsKept pending_;
    std::vector<std::string> copiesBefore_;
};

TEST_F(ExistingSite, FromVersion4_07OnTheRegisteredUninstallerRunsWithTheHandOffSuffix)
{
    UseSite("Vantrel-E2EUpgrade");
    for (const char* version : {"4.07", "4.10", "4.7"}) {
        Register(std::string(version), SteerableUninstallString());
        RunResult r = Installer("");
        ASSERT_EQ(0u, r.exitCode) << version << "\n" << r.out;

        const std::vector<std::string> removal{"Uninstalling the existing " + site_ + " " + version + " installation",
                                               "", ""};
        EXPECT_EQ(removal, RemovalLines(r)) << version << "\n" << r.out;
        const std::vector<std::string> started = Lines(e2e::ReadWholeFile(log_));
        ASSERT_EQ(1u, started.size()) << version;
        EXPECT_TRUE(HasHandOffSuffix(started[0], SteerableUninstallString())) << version;
        EXPECT_FALSE(e2e::FileExists(TempDir() + "uninst.exe")) << version << ": a copy was extracted";
        EXPECT_EQ("4.10", InstalledVersion()) << version;
        Cleanup();
    }
}

// Versions before 4.07, compared byte by byte ("10.0" is one of them): a
// fresh copy of the installer's own uninstaller, written as "uninst.exe" into
// a new folder of its own in the temporary folder, removes the site and is
// left to the next reboot with its folder.
TEST_F(ExistingSite, OlderVersionsRunAFreshCopyFromAFolderOfItsOwn)
{
    UseSite("Vantrel-E2EOldSite");
    for (const char* version : {"4.06", "3.50", "10.0"}) {
        InstallAsVersion(version);
        RunResult r = Installer("");
        ASSERT_EQ(0u, r.exitCode) << version << "\n" << r.out;

        const std::vector<std::string> removal = RemovalLines(r);
        ASSERT_GE(removal.size(), 2u) << version << "\n" << r.out;
        EXPECT_EQ("Uninstalling the existing " + site_ + " " + version + " installation", removal[0]);
        EXPECT_EQ("", removal[1]);
        EXPECT_NE(removal.end(), std::find(removal.begin(), removal.end(),
                                           "Corvane " + site_ + " 4.10 (remove only) uninstallation completed."))
            << version << ": the copy did not remove the site\n" << r.out;
        const std::vector<std::string> copies = NewTemporaryCopies();
        ASSERT_EQ(1u, copies.size()) << version << "\n" << r.out;
        const std::string& copy = copies[0];
        const std::string folder = copy.substr(0, copy.rfind('\\'));
        EXPECT_EQ(folder + "\\uninst.exe", copy);
        EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("uninst.exe")), e2e::ReadWholeFile(copy)) << version;
        EXPECT_TRUE(IsPendingDeletion(copy)) << version;
        EXPECT_TRUE(IsPendingDeletion(folder)) << version;
        EXPECT_FALSE(e2e::FileExists(TempDir() + "uninst.exe")) << version;
        EXPECT_EQ("4.10", InstalledVersion()) << version;
        Cleanup();
    }
}

// A file already named "uninst.exe" in the temporary folder, put there by
// anyone, is neither overwritten nor run: the copy goes into a new folder.
TEST_F(ExistingSite, APlantedCopyInTheTemporaryFolderIsNeitherOverwrittenNorRun)
{
    UseSite("Vantrel-E2EPlantedCopy");
    const std::string planted = TempDir() + "uninst.exe";
    InstallAsVersion("4.06");
    e2e::WriteWholeFile(planted, "planted");
    RunResult r = Installer("");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_EQ("planted", e2e::ReadWholeFile(planted));
    const std::vector<std::string> copies = NewTemporaryCopies();
    ASSERT_EQ(1u, copies.size()) << r.out;
    EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("uninst.exe")), e2e::ReadWholeFile(copies[0]));
    EXPECT_TRUE(HasLine(r, "Corvane " + site_ + " 4.10 (remove only) uninstallation completed.")) << r.out;
    DeleteFileA(planted.c_str());
}

struct ResultCase {
    const char* what;
    Env env;
    unsigned long exitCode;
    const char* failure;  // the failure text; nullptr for success
};

// Without -force: 0 (directly or through the hand-off) lets the installation
// go on; any failure ends it with 107 before anything is written.
TEST_F(ExistingSite, ResultOfTheUninstallerDecides)
{
    UseSite("Vantrel-E2EResult");
    const ResultCase cases[] = {
        {"exit 0", {{"VANTREL_TEST_UNINSTALLER_EXIT", "0"}}, 0, nullptr},
        {"exit 12", {{"VANTREL_TEST_UNINSTALLER_EXIT", "12"}}, 107,
         "Uninstaller failed with error code 12: Loading uninstallation information failed"},
        {"exit 13", {{"VANTREL_TEST_UNINSTALLER_EXIT", "13"}}, 107,
         "Uninstaller failed with error code 13: Uninstallation failed partally or completely"},
        {"exit 5", {{"VANTREL_TEST_UNINSTALLER_EXIT", "5"}}, 107, "Uninstaller failed with error code 5"},
        {"hand-off of 0", {{"VANTREL_TEST_UNINSTALLER_HANDOFF", "0"}}, 0, nullptr},
        {"hand-off of 13", {{"VANTREL_TEST_UNINSTALLER_HANDOFF", "13"}}, 107,
         "Uninstaller failed with error code 13: Uninstallation failed partally or completely"},
        {"hand-off of 1", {{"VANTREL_TEST_UNINSTALLER_HANDOFF", "1"}}, 107, "Uninstaller failed with error code 1"},
    };
    for (const ResultCase& c : cases) {
        Register(std::string("4.10"), SteerableUninstallString());
        const e2e::Snapshot before = Machine();
        RunResult r = Installer("", c.env);
        EXPECT_EQ(c.exitCode, r.exitCode) << c.what << "\n" << r.out;
        EXPECT_TRUE(HasHandOffSuffix(Lines(e2e::ReadWholeFile(log_)).at(0), SteerableUninstallString())) << c.what;
        if (c.failure) {
            const std::vector<std::string> removal{"Uninstalling the existing " + site_ + " 4.10 installation", "", "",
                                                   std::string(c.failure) + kForceHint};
            EXPECT_EQ(removal, RemovalLines(r)) << c.what;
            EXPECT_FALSE(HasLineStartingWith(r, "Installing ")) << c.what;
            EXPECT_EQ("", e2e::Differences(before, Machine())) << c.what;
        } else {
            EXPECT_TRUE(HasLine(r, "Corvane Vantrel 4.10 installation completed.")) << c.what << "\n" << r.out;
            EXPECT_TRUE(e2e::FileExists(dir_ + "\\Vantrel.exe")) << c.what;
        }
        Cleanup();
    }
}

TEST_F(ExistingSite, ForceGoesOnWithAWarning)
{
    UseSite("Vantrel-E2EForce");
    Register(std::string("4.07"), SteerableUninstallString());
    RunResult r = Installer("-force", {{"VANTREL_TEST_UNINSTALLER_HANDOFF", "12"}});
    ASSERT_EQ(0u, r.exitCode) << r.out;
    const std::vector<std::string> removal{
        "Uninstalling the existing " + site_ + " 4.07 installation", "", "",
        "Warning: Uninstaller failed with error code 12: Loading uninstallation information failed"};
    EXPECT_EQ(removal, RemovalLines(r)) << r.out;
    EXPECT_TRUE(HasLine(r, "Corvane Vantrel 4.10 installation completed.")) << r.out;
    EXPECT_EQ("4.10", InstalledVersion());
}

// Failures of the run itself become one text, without its final dot.
TEST_F(ExistingSite, UninstallerThatCannotBeRunEndsWith107)
{
    UseSite("Vantrel-E2ENoStart");
    Register(std::string("4.10"), "\"" + root_ + "\\missing.exe\" " + site_ + " ");
    e2e::Snapshot before = Machine();
    RunResult r = Installer("");
    EXPECT_EQ(107u, r.exitCode) << r.out;
    const std::vector<std::string> removal = RemovalLines(r);
    ASSERT_EQ(3u, removal.size()) << r.out;
    EXPECT_EQ("", removal[1]);
    EXPECT_EQ(0u, removal[2].find("Launching uninstaller failed: ")) << "one line feed only: the run never began";
    const std::string line = removal[2];
    const std::string head = "Launching uninstaller failed: CreateProcess() failed: Windows error 2: ";
    EXPECT_EQ(0u, line.compare(0, head.size(), head)) << line;
    ASSERT_GT(line.size(), head.size() + sizeof kForceHint);
    const std::string tail = line.substr(line.size() - (sizeof kForceHint - 1));
    EXPECT_EQ(kForceHint, tail) << line;
    EXPECT_NE('.', line[line.size() - sizeof kForceHint]) << line;
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

// A temporary folder where no copy can be written: eleven names are tried,
// then the installation stops before anything is written.
TEST_F(ExistingSite, TemporaryFolderWithoutRoomForTheCopyEndsWith107)
{
    UseSite("Vantrel-E2ENoTemp");
    const std::string nowhere = root_ + "\\no such folder\\";
    Register(std::string("4.06"), SteerableUninstallString());
    e2e::Snapshot before = Machine();
    char savedTmp[MAX_PATH] = {}, savedTemp[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", savedTmp, MAX_PATH);
    GetEnvironmentVariableA("TEMP", savedTemp, MAX_PATH);
    RunResult r = Installer("", {{"TMP", nowhere}, {"TEMP", nowhere}});
    SetEnvironmentVariableA("TMP", savedTmp[0] ? savedTmp : nullptr);
    SetEnvironmentVariableA("TEMP", savedTemp[0] ? savedTemp : nullptr);

    EXPECT_EQ(107u, r.exitCode) << r.out;
    const std::string head = "Copying uninstaller to temporary path failed: CreateDirectory() failed: ";
    EXPECT_TRUE(HasLineStartingWith(r, head)) << r.out;
    EXPECT_EQ(kForceHint, r.OutLines().back().substr(r.OutLines().back().size() - (sizeof kForceHint - 1)));
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

// An entry without "Version" or without "UninstallString" is no installation
// to remove: nothing runs, and the installation goes on.
TEST_F(ExistingSite, EntryWithOnlyOneOfTheValuesIsLeftAlone)
{
    UseSite("Vantrel-E2EHalfEntry");
    const struct {
        const char* what;
        std::optional<std::string> version, uninstallString;
    } cases[] = {
        {"Version only", std::string("4.07"), std::nullopt},
        {"UninstallString only", std::nullopt, SteerableUninstallString()},
        {"empty Version", std::string(""), SteerableUninstallString()},
    };
    for (const auto& c : cases) {
        Register(c.version, c.uninstallString);
        RunResult r = Installer("", {{"VANTREL_TEST_UNINSTALLER_EXIT", "13"}});
        EXPECT_EQ(0u, r.exitCode) << c.what << "\n" << r.out;
        EXPECT_FALSE(HasLineStartingWith(r, "Uninstalling the existing ")) << c.what;
        EXPECT_FALSE(e2e::FileExists(log_)) << c.what;
        EXPECT_FALSE(e2e::FileExists(TempDir() + "uninst.exe")) << c.what;
        Cleanup();
    }
}

}  // namespace
