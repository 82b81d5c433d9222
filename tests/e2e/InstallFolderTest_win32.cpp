// The install folder belongs to administrators, and no link leads the two
// programs out of it: the real installer and uninstaller under Wine, with
// the folders, files and registry looked at afterwards.
//
// Under Wine an access list is kept as the Unix mode of a file, and reads
// back coarsely (tests/support/FileSecurityText_win32.h); a folder link is a
// Linux symbolic link, made here from the host, which Wine reports as a
// reparse point. A symbolic link to a file is followed and not reported, so
// what a link in a package file's place shows here is a hard link, a second
// name of a file elsewhere.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/FileSecurityText_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallSubkey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\" + kUninstallSubkey;
// The registry link a test puts into a site's entry.
const char kLinkName[] = "Link";

bool HasLine(const RunResult& r, const std::string& text)
{
    for (const std::string& line : r.OutLines()) {
        if (line == text)
            return true;
    }
    return false;
}

std::vector<std::string> WarningLines(const RunResult& r)
{
    std::vector<std::string> warnings;
    for (const std::string& line : r.OutLines()) {
        if (line.compare(0, 9, "Warning: ") == 0)
            warnings.push_back(line);
    }
    return warnings;
}

std::string ForeignFileWarning(const std::string& path)
{
    return "Warning: '" + path +
           "' is not a file of this package and stays; someone other than an administrator may have put it there";
}

// The folder's path on the host, for a shell script: drive C: of the prefix.
std::string HostPath(const std::string& windowsPath)
{
    std::string path = "\"$WINEPREFIX/dosdevices/c:" + windowsPath.substr(2) + "\"";
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

class InstallFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        DeleteCfgManipClassKey();
    }

    void TearDown() override
    {
        for (const std::string& site : sites_)
            CleanSite(site);
        DeleteServicesUnder(root_);
        DeleteCfgManipClassKey();
        // Links go first, as links: the folder's removal would follow them.
        for (const std::string& link : links_)
            e2e::RunHostScript("rm -f " + HostPath(link), 30000);
        e2e::RemoveTree(root_);
    }

    // A named site's folder in the test's own folder; whatever an earlier
    // run left of the site goes first.
    std::string Site(const std::string& name)
    {
        sites_.push_back(name);
        CleanSite(name);
        return root_ + "\\" + name;
    }

    static void CleanSite(const std::string& site)
    {
        // A registry link a test put into the entry goes as a link: removing
        // the entry's tree would follow it.
        HKEY link = nullptr;
        const std::string linkKey = kUninstallSubkey + "\\" + site + "\\" + kLinkName;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, linkKey.c_str(), REG_OPTION_OPEN_LINK, DELETE, &link) == ERROR_SUCCESS) {
            using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
            const auto deleteKey =
                reinterpret_cast<NtDeleteKeyFn>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDeleteKey"));
            deleteKey(link);
            RegCloseKey(link);
        }
        e2e::DeleteRegTree(kUninstallKey + "\\" + site);
        char adminTools[MAX_PATH] = {};
        SHGetSpecialFolderPathA(nullptr, adminTools, CSIDL_COMMON_ADMINTOOLS, FALSE);
        e2e::RemoveTree(e2e::ProgramsFolder() + "\\Corvane " + site);
        e2e::RemoveTree(std::string(adminTools) + "\\" + site + " Control Panel.lnk");
    }

    // A folder link at path to target, a folder beside it or below.
    void MakeLink(const std::string& path, const std::string& relativeTarget)
    {
        links_.push_back(path);
        std::string output;
        ASSERT_EQ(0, e2e::RunHostScript("ln -s '" + relativeTarget + "' " + HostPath(path), 30000, &output))
            << output;
        ASSERT_EQ(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
                  GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
            << path << " is no link as Wine reports it";
    }

    std::string Outside(const std::vector<std::string>& files)
    {
        const std::string outside = root_ + "\\Outside";
        CreateDirectoryA(outside.c_str(), nullptr);
        for (const std::string& name : files)
            e2e::WriteWholeFile(outside + "\\" + name, "not the installation's: " + name);
        return outside;
    }

    static RunResult Install(const std::string& dir, const std::string& extra = "",
                             const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        return e2e::RunInstaller("-installDir=\"" + dir + "\" -acceptEULA" + extra, env);
    }

    static RunResult Uninstall(const std::string& site)
    {
        return e2e::Run(e2e::BuildPath("uninst.exe"), "\"" + site + "\" -unat");
    }

    std::string root_;
    std::vector<std::string> sites_;
    std::vector<std::string> links_;
};

TEST_F(InstallFolder, ANewInstallFolderIsTheAdministratorsOwn)
{
    const std::string dir = Site("Vantrel-NewFolder");
    const std::string plain = root_ + "\\Plain";
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    const RunResult r = Install(dir);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    // What Wine keeps of the list: nothing for Everyone, where a folder
    // made as the system makes it lets Everyone read.
    const std::string installed = FileSecurityText(dir);
    EXPECT_EQ(std::string::npos, installed.find(";;;WD)")) << installed;
    EXPECT_NE(std::string::npos, installed.find("(A;OICI;FA;;;SY)")) << installed;
    EXPECT_NE(std::string::npos, FileSecurityText(plain).find(";;;WD)")) << FileSecurityText(plain);
    EXPECT_TRUE(WarningLines(r).empty()) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Restricting target directory")) << r.out;
}

// A folder made in advance that anyone may write to, holding what someone
// put there: it is taken over, itself and everything in it, before anything
// is written, the files that are not the package's are named and kept.
TEST_F(InstallFolder, AnExistingFolderOthersCouldWriteIsTakenOverAndItsForeignFilesNamed)
{
    const std::string dir = Site("Vantrel-OpenFolder");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dir + "\\sub").c_str(), nullptr));
    e2e::WriteWholeFile(dir + "\\version.dll", "planted");
    e2e::WriteWholeFile(dir + "\\sub\\tool.exe", "planted");
    e2e::WriteWholeFile(dir + "\\readme.txt", "an older readme");
    ASSERT_TRUE(LetEveryoneWrite(dir));
    ASSERT_TRUE(LetEveryoneWrite(dir + "\\sub"));
    ASSERT_TRUE(EveryoneMayWrite(FileSecurityText(dir)));

    const RunResult r = Install(dir, " -force");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Restricting target directory '" + dir +
                               "' to administrators: its access list let others write in it"))
        << r.out;
    const std::vector<std::string> expected = {"Warning: '" + dir + "\\readme.txt' already exists, will be overwritten",
                                               ForeignFileWarning(dir + "\\sub\\tool.exe"),
                                               ForeignFileWarning(dir + "\\version.dll")};
    std::vector<std::string> warnings = WarningLines(r);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(expected, warnings) << r.out;
    // The restriction comes before the first file is written.
    const std::string out = r.out;
    EXPECT_LT(out.find("Restricting target directory"), out.find("Installing ")) << out;

    EXPECT_EQ("planted", e2e::ReadWholeFile(dir + "\\version.dll"));
    EXPECT_EQ("planted", e2e::ReadWholeFile(dir + "\\sub\\tool.exe"));
    EXPECT_FALSE(EveryoneMayWrite(FileSecurityText(dir))) << FileSecurityText(dir);
    EXPECT_FALSE(EveryoneMayWrite(FileSecurityText(dir + "\\sub"))) << FileSecurityText(dir + "\\sub");
}

// A folder an administrator made (here the running user, as Wine names the
// owner of what the installer's user makes) is taken as it is, quietly.
TEST_F(InstallFolder, AnExistingFolderOfTheAdministratorsIsTakenQuietly)
{
    const std::string dir = Site("Vantrel-OwnFolder");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    e2e::WriteWholeFile(dir + "\\notes.txt", "the administrator's");
    const RunResult r = Install(dir);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Restricting target directory")) << r.out;
    EXPECT_TRUE(WarningLines(r).empty()) << r.out;
    EXPECT_EQ("the administrator's", e2e::ReadWholeFile(dir + "\\notes.txt"));
    EXPECT_EQ(std::string::npos, FileSecurityText(dir).find(";;;WD)")) << FileSecurityText(dir);
}

// An upgrade into a folder that others could write: what stands there as
// the site's uninstaller may be anyone's program, so it is not run; the
// installer's own uninstaller removes the site.
TEST_F(InstallFolder, AnUninstallerOthersCouldHaveReplacedIsNotRun)
{
    const std::string dir = Site("Vantrel-Replanted");
    ASSERT_EQ(0u, Install(dir).exitCode);
    ASSERT_TRUE(LetEveryoneWrite(dir));
    ASSERT_TRUE(CopyFileA(e2e::BuildPath("tests\\tools\\SteerableUninstaller.exe").c_str(),
                          (dir + "\\uninst.exe").c_str(), FALSE));
    const std::string log = root_ + "\\planted.log";
    const RunResult r = Install(dir, "", {{"VANTREL_TEST_UNINSTALLER_LOG", log}});
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_FALSE(e2e::FileExists(log)) << "the planted uninstaller ran: " << e2e::ReadWholeFile(log);
    EXPECT_TRUE(HasLine(r, "Not running the registered uninstaller: others could write its folder")) << r.out;
    EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("uninst.exe")), e2e::ReadWholeFile(dir + "\\uninst.exe"));
}

TEST_F(InstallFolder, AnInstallFolderThatIsALinkIsRefusedBeforeAnyChange)
{
    const std::string outside = Outside({});
    const std::string dir = Site("Vantrel-LinkedFolder");
    MakeLink(dir, "Outside");
    const RunResult r = Install(dir);
    EXPECT_EQ(101u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Unable to create target directory '" + dir +
                               "': The specified target path is a link to another location, aborting"))
        << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Creating Corvane registry key")) << r.out;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((outside + "\\*.*").c_str(), &entry);
    int entries = 0;
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &entry))
        entries += std::string(entry.cFileName) != "." && std::string(entry.cFileName) != "..";
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    EXPECT_EQ(0, entries) << "written through the link";
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-LinkedFolder"));
}

// The install folder moved away and a link put in its place before the
// removal: nothing is deleted where the link leads; once the folder is
// back, the same entry removes the site.
TEST_F(InstallFolder, TheInstallFolderReplacedByALinkLosesNothingOutside)
{
    const std::string dir = Site("Vantrel-Replaced");
    ASSERT_EQ(0u, Install(dir).exitCode);
    ASSERT_TRUE(MoveFileA(dir.c_str(), (dir + "-moved").c_str()));
    const std::string outside = Outside({"readme.txt", "license.txt"});
    MakeLink(dir, "Outside");

    RunResult r = Uninstall("Vantrel-Replaced");
    EXPECT_EQ(13u, r.exitCode) << r.out;
    EXPECT_TRUE(HasLine(r, "Refusing -delFile=" + dir + "\\readme.txt: the link " + dir + " is not followed"))
        << r.out;
    EXPECT_TRUE(e2e::FileExists(outside + "\\readme.txt"));
    EXPECT_TRUE(e2e::FileExists(outside + "\\license.txt"));
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-Replaced"));

    ASSERT_EQ(0, e2e::RunHostScript("rm " + HostPath(dir), 30000));
    ASSERT_TRUE(MoveFileA((dir + "-moved").c_str(), dir.c_str()));
    r = Uninstall("Vantrel-Replaced");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-Replaced"));
    EXPECT_TRUE(e2e::FileExists(outside + "\\readme.txt"));
}

// A link inside the install folder and an altered string whose tokens go
// through it: refused, nothing outside deleted or unregistered.
TEST_F(InstallFolder, TokensThroughALinkInsideAreRefused)
{
    const std::string dir = Site("Vantrel-Inside");
    ASSERT_EQ(0u, Install(dir).exitCode);
    const std::string outside = Outside({"bait.txt", "bait.dll"});
    MakeLink(dir + "\\logs", "../Outside");
    const std::string entry = kUninstallKey + "\\Vantrel-Inside";
    std::string recorded;
    ASSERT_TRUE(e2e::ReadRegString(entry, "UninstallParam", recorded));
    const std::string logs = dir + "\\logs";
    e2e::WriteRegString(entry, "UninstallParam",
                        recorded + " \"-delDir=" + logs + "\" \"-delFile=" + logs + "\\bait.txt\" \"-unregSvr=" +
                            logs + "\\bait.dll\"");

    RunResult r = Uninstall("Vantrel-Inside");
    EXPECT_EQ(13u, r.exitCode) << r.out;
    for (const std::string& token : {"-delFile=" + logs + "\\bait.txt", "-unregSvr=" + logs + "\\bait.dll",
                                     "-delDir=" + logs})
        EXPECT_TRUE(HasLine(r, "Refusing " + token + ": the link " + logs + " is not followed")) << r.out;
    EXPECT_TRUE(e2e::FileExists(outside + "\\bait.txt"));
    EXPECT_TRUE(e2e::FileExists(outside + "\\bait.dll"));

    e2e::WriteRegString(entry, "UninstallParam", recorded);
    r = Uninstall("Vantrel-Inside");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(outside + "\\bait.txt"));
}

// "InstallDir" altered to name a folder no installation of the site can
// have: the short name of another site's folder, the Windows folder.
// Every token is refused; nothing there is touched.
TEST_F(InstallFolder, AnInstallDirOfAnotherFolderConfinesToNothing)
{
    const std::string dir = Site("Vantrel-Short");
    ASSERT_EQ(0u, Install(dir).exitCode);
    const std::string other = root_ + "\\Vantrel-Short2";
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    e2e::WriteWholeFile(other + "\\readme.txt", "another site's");
    char buffer[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameA(other.c_str(), buffer, MAX_PATH));
    const std::string otherShort = buffer;
    ASSERT_NE(other, otherShort);
    ASSERT_NE(0u, GetWindowsDirectoryA(buffer, MAX_PATH));
    const std::string windows = buffer;
    const std::string bait = windows + "\\vantrel-e2e-bait.txt";
    e2e::WriteWholeFile(bait, "the system's");

    const std::string entry = kUninstallKey + "\\Vantrel-Short";
    std::string recorded, installDir;
    ASSERT_TRUE(e2e::ReadRegString(entry, "UninstallParam", recorded));
    ASSERT_TRUE(e2e::ReadRegString(entry, "InstallDir", installDir));
    for (const std::string& folder : {otherShort, windows}) {
        const std::string target = folder == windows ? bait : otherShort + "\\readme.txt";
        e2e::WriteRegString(entry, "InstallDir", folder);
        e2e::WriteRegString(entry, "UninstallParam",
                            " \"-delDir=" + folder + "\" \"-delFile=" + target + "\"" + recorded);
        const RunResult r = Uninstall("Vantrel-Short");
        EXPECT_EQ(13u, r.exitCode) << r.out;
        EXPECT_TRUE(HasLine(r, "Refusing -delFile=" + target + ": outside the installation's folders")) << r.out;
        EXPECT_TRUE(e2e::FileExists(target)) << target;
        EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe")) << "removed by an entry that names another folder";
    }
    EXPECT_EQ("another site's", e2e::ReadWholeFile(other + "\\readme.txt"));
    DeleteFileA(bait.c_str());

    e2e::WriteRegString(entry, "InstallDir", installDir);
    e2e::WriteRegString(entry, "UninstallParam", recorded);
    const RunResult r = Uninstall("Vantrel-Short");
    EXPECT_EQ(0u, r.exitCode) << r.out;
}

// A registry link put into the site's entry: the entry goes with the link,
// the key the link names stays.
TEST_F(InstallFolder, ARegistryLinkInTheEntryIsDeletedAsALink)
{
    const std::string dir = Site("Vantrel-RegLink");
    ASSERT_EQ(0u, Install(dir).exitCode);
    const std::string target = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VantrelE2E-LinkTarget";
    e2e::DeleteRegTree(target);
    e2e::WriteRegString(target + "\\Inner", "Kept", "yes");
    HKEY link = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                             (kUninstallSubkey + "\\Vantrel-RegLink\\" + kLinkName).c_str(), 0,
                                             nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr));
    const std::wstring name = L"\\Registry\\Machine\\SOFTWARE\\VantrelE2E-LinkTarget";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                            reinterpret_cast<const BYTE*>(name.data()),
                                            static_cast<DWORD>(name.size() * sizeof(wchar_t))));
    RegCloseKey(link);

    const RunResult r = Uninstall("Vantrel-RegLink");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-RegLink"));
    std::string kept;
    EXPECT_TRUE(e2e::ReadRegString(target + "\\Inner", "Kept", kept));
    EXPECT_EQ("yes", kept);
    e2e::DeleteRegTree(target);
}

// A package file's name in the folder is a second name of a file
// elsewhere: the installer writes a new file, the other stays as it was.
TEST_F(InstallFolder, APackageFileThatIsAHardLinkIsReplacedNotWrittenThrough)
{
    const std::string outside = Outside({"readme.txt"});
    const std::string dir = Site("Vantrel-HardLink");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::string output;
    ASSERT_EQ(0, e2e::RunHostScript("ln " + HostPath(outside + "\\readme.txt") + " " + HostPath(dir + "\\readme.txt"),
                                    30000, &output))
        << output;
    const RunResult r = Install(dir, " -force");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_EQ("not the installation's: readme.txt", e2e::ReadWholeFile(outside + "\\readme.txt"));
    EXPECT_EQ(e2e::ReadWholeFile(e2e::BuildPath("payload\\readme.txt")), e2e::ReadWholeFile(dir + "\\readme.txt"));
}

}  // namespace
