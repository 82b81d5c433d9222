// Folder and site names under the ANSI code pages. The programs keep their
// text in the code page, while Windows names folders in UTF-16: a folder the
// code page cannot spell (a Cyrillic download folder or user on a Western
// Windows, Hangul on a Japanese one, a character no code page has) must
// still be reached, by its short name, and a look-alike of a quote or a
// backslash must never become the real one.
//
// Each suite runs in a process of its own whose code page Wine takes from
// LC_ALL (tests/e2e/CMakeLists.txt): CodePage932 with ja_JP.UTF-8 (932, in
// which the second byte of a character can be 0x5C, the backslash),
// CodePage1252 with C.UTF-8 (1252), and CyrillicProfile with C.UTF-8 in a
// prefix of its own made for a user named in Cyrillic
// (tests/e2e/fresh/cyrillic-user.sh). The rest of the run leaves them out.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/support/ScopedRegistryValue_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// True when the code page of this process spells every character.
bool CodePageSpells(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

// The names in a folder, read in UTF-16.
std::set<std::wstring> Entries(const std::wstring& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

// A copy of the installer in a folder of the given name, made under root;
// gives the copy's real (UTF-16) path.
std::wstring CopyInstallerInto(const std::string& root, const std::wstring& folderName)
{
    const std::wstring folder = e2e::Wide(root) + L"\\" + folderName;
    const std::string shortFolder = e2e::MakeWideDir(folder);
    if (!CopyFileA(e2e::InstallerPath().c_str(), (shortFolder + "\\VantrelInstaller.exe").c_str(), FALSE))
        throw std::runtime_error("cannot copy the installer into " + shortFolder);
    return folder + L"\\VantrelInstaller.exe";
}

// TEMP and TMP naming a folder of the given name under root, made for it.
e2e::EnvW TemporaryFolderIn(const std::string& root, const std::wstring& folderName)
{
    const std::wstring folder = e2e::Wide(root) + L"\\" + folderName;
    e2e::MakeWideDir(folder);
    return {{L"TMP", folder + L"\\"}, {L"TEMP", folder + L"\\"}};
}

// A named site of a test in the test's scratch folder, and the parts of the
// machine that its installation touches.
struct Site {
    std::string name;
    std::string dir;
    std::string startMenu;

    Site(const std::string& root, const std::string& siteName)
        : name(siteName), dir(root + "\\Sites\\" + siteName),
          startMenu(e2e::ProgramsFolder() + "\\Corvane " + siteName)
    {
        CreateDirectoryA((root + "\\Sites").c_str(), nullptr);
        e2e::DeleteRegTree(Key());
        DeleteServicesUnder(dir);
        e2e::RemoveTree(startMenu);
    }
    std::string Key() const { return kUninstallKey + "\\" + name; }
    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap = e2e::TakeSnapshot({dir, startMenu}, {Key()});
        e2e::AddServices(snap);
        return snap;
    }
    std::wstring InstallCommand(const std::wstring& installer) const
    {
        return L"\"" + installer + L"\" \"-installDir=" + e2e::Wide(dir) + L"\" -acceptEULA";
    }
    std::wstring RemovalCommand() const
    {
        std::string registered;
        e2e::ReadRegString(Key(), "UninstallString", registered);
        return e2e::Wide(registered) + L" -unat";
    }
};

// Where the installer is started from and where the temporary folder is;
// an empty name leaves that as it is (the build folder, the user's TEMP).
// An upgrade over a release before 4.07 runs the installer's own
// uninstaller from the temporary folder, quoted on its command line.
struct ForeignCase {
    const char* what;
    std::wstring installerFolder;
    std::wstring temporaryFolder;
    bool upgradesAnOlderRelease = false;
};

// An installation, an upgrade and the registered removal, each ending with
// 0, and the machine as it was before; nothing is made anywhere but where
// it belongs (a look-alike backslash turned real would make one more
// folder).
void InstallUpgradeAndRemove(const std::string& scratchName, const ForeignCase& c)
{
    SCOPED_TRACE(c.what);
    const std::string root = e2e::ScratchDir(scratchName);
    const std::wstring installer =
        c.installerFolder.empty() ? e2e::Wide(e2e::InstallerPath()) : CopyInstallerInto(root, c.installerFolder);
    const e2e::EnvW env = c.temporaryFolder.empty() ? e2e::EnvW{} : TemporaryFolderIn(root, c.temporaryFolder);
    const std::wstring workDir = installer.substr(0, installer.rfind(L'\\'));
    const Site site(root, "Vantrel-" + scratchName);
    const e2e::Snapshot before = site.Machine();

    RunResult r = e2e::RunCommandLineW(site.InstallCommand(installer), workDir, env);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(site.startMenu + "\\Uninstall " + site.name + ".lnk"));
    EXPECT_EQ(1u, ServicesUnder(site.dir).size());
    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(site.Key(), "UninstallString", registered));
    EXPECT_EQ("\"" + site.dir + "\\uninst.exe\" " + site.name + " ", registered);

    const std::string installed = c.upgradesAnOlderRelease ? "4.06" : "4.10";
    e2e::WriteRegString(site.Key(), "Version", installed);
    r = e2e::RunCommandLineW(site.InstallCommand(installer), workDir, env);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(r.out, "Uninstalling the existing " + site.name + " " + installed + " installation\n"))
        << r.out;
    EXPECT_TRUE(e2e::FileExists(site.dir + "\\Vantrel.exe"));

    r = e2e::RunCommandLineW(site.RemovalCommand(), e2e::Wide(root), env);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << r.out;
    EXPECT_EQ("", e2e::Differences(before, site.Machine())) << r.out;

    std::set<std::wstring> expected = {L"Sites"};
    for (const std::wstring& folder : {c.installerFolder, c.temporaryFolder}) {
        if (!folder.empty())
            expected.insert(folder);
    }
    EXPECT_TRUE(Entries(e2e::Wide(root)) == expected) << "something was made beside the case's folders";
    e2e::RemoveTree(root);
}

// Cyrillic for "Downloads", "Temp" and "Settings"; Georgian, which no ANSI
// code page has; fullwidth quotation mark and reverse solidus.
const std::wstring kCyrillicDownloads = L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438";
const std::wstring kCyrillicTemp = L"\u0422\u0435\u043c\u043f";
const std::wstring kGeorgianDownloads = L"\u10e9\u10d0\u10db\u10dd\u10e2\u10d5\u10d8\u10e0\u10d7\u10d5\u10d4\u10d1\u10d8";
const std::wstring kLookAlikes = L"a\uff02b\uff3cc";

class CodePage1252 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(1252u, GetACP()) << "this test needs Wine started with LC_ALL=C.UTF-8";
    }
};

TEST_F(CodePage1252, FoldersTheCodePageCannotSpellInstallUpgradeAndGo)
{
    const ForeignCase cases[] = {
        {"the installer downloaded into a Cyrillic folder", kCyrillicDownloads, L""},
        {"the installer in a folder whose name no ANSI code page has", kGeorgianDownloads, L""},
        {"a temporary folder named in Cyrillic", L"", kCyrillicTemp},
        {"look-alikes of a quote and a backslash, as download and temporary folder", kLookAlikes, kLookAlikes, true},
    };
    int n = 0;
    for (const ForeignCase& c : cases)
        InstallUpgradeAndRemove("CP1252-" + std::to_string(++n), c);
}

// A temporary folder without an ANSI name (here: without a short name,
// since it does not exist) stops the uninstaller before it removes
// anything, with a line that says what to do; so the upgrade stops too.
TEST_F(CodePage1252, ATemporaryFolderWithoutAnAnsiNameStopsTheRemovalBeforeAnyChange)
{
    const std::string root = e2e::ScratchDir("CP1252-NoShortName");
    const std::wstring temp = e2e::Wide(root) + L"\\" + kCyrillicTemp + L"\\";
    const e2e::EnvW env = {{L"TMP", temp}, {L"TEMP", temp}};
    const Site site(root, "Vantrel-CP1252-NoShortName");
    const e2e::Snapshot before = site.Machine();
    const std::wstring installer = e2e::Wide(e2e::InstallerPath());

    RunResult r = e2e::RunCommandLineW(site.InstallCommand(installer), e2e::Wide(root), env);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    const e2e::Snapshot installed = site.Machine();
    const std::string line = "Uninstallation failed: The temporary folder " + root +
                             "\\????\\ holds characters that the ANSI code page of this system (1252) lacks, and "
                             "has no short name: set TEMP and TMP to a folder whose name that code page can spell\n";

    r = e2e::RunCommandLineW(site.InstallCommand(installer), e2e::Wide(root), env);
    EXPECT_EQ(107u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(r.out, line)) << r.out;
    EXPECT_TRUE(Contains(r.out, "Uninstaller failed with error code 13: Uninstallation failed partally or "
                                "completely (use /Force flag to override uninstallation failure); aborting\n"))
        << r.out;
    EXPECT_EQ("", e2e::Differences(installed, site.Machine()));

    r = e2e::RunCommandLineW(site.RemovalCommand(), e2e::Wide(root), env);
    EXPECT_EQ(13u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(r.out, line)) << r.out;
    EXPECT_EQ("", e2e::Differences(installed, site.Machine()));

    r = e2e::RunCommandLineW(site.RemovalCommand(), e2e::Wide(root));
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << r.out;
    EXPECT_EQ("", e2e::Differences(before, site.Machine()));
    e2e::RemoveTree(root);
}

// The user's Start-menu folder as the registry names it, in UTF-16, for one
// scope; put back as it was afterwards.
class MovedStartMenu {
public:
    explicit MovedStartMenu(const std::wstring& folder)
    {
        for (const char* name : {"User Shell Folders", "Shell Folders"}) {
            HKEY key;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kExplorer) + name).c_str(), 0, KEY_SET_VALUE, &key) !=
                ERROR_SUCCESS)
                continue;
            RegSetValueExW(key, L"Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }

private:
    static constexpr const char* kExplorer = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    ScopedRegistryValue m_saved[2] = {
        {std::string("HKEY_CURRENT_USER\\") + kExplorer + "User Shell Folders", "Programs"},
        {std::string("HKEY_CURRENT_USER\\") + kExplorer + "Shell Folders", "Programs"},
    };
};

// A Start-menu folder without an ANSI name (one named in Cyrillic on a
// drive that is not there has no short name either) ends the installation
// before anything changes, with the code of the Start-menu folder's step
// and a line that says which folder and what to do.
TEST_F(CodePage1252, AStartMenuFolderWithoutAnAnsiNameStopsBeforeAnyChange)
{
    const std::string root = e2e::ScratchDir("CP1252-StartMenu");
    const Site site(root, "Vantrel-CP1252-StartMenu");
    const char* const corvane = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane";
    e2e::Snapshot before = site.Machine();
    e2e::Snapshot corvaneBefore = e2e::TakeSnapshot({}, {corvane});
    RunResult r;
    {
        MovedStartMenu moved(L"W:\\\u041f\u0443\u0441\u043a\\Programs");
        r = e2e::RunCommandLineW(site.InstallCommand(e2e::Wide(e2e::InstallerPath())), e2e::Wide(root));
    }
    EXPECT_EQ(102u, r.exitCode) << r.out;
    EXPECT_EQ("The Start-menu folder W:\\????\\Programs holds characters that the ANSI code page of this system "
              "(1252) lacks, and has no short name: turn short names on for its drive, or choose a language for "
              "non-Unicode programs that can spell it, aborting\n",
              r.out);
    EXPECT_EQ("", e2e::Differences(before, site.Machine()));
    EXPECT_EQ("", e2e::Differences(corvaneBefore, e2e::TakeSnapshot({}, {corvane})));
    e2e::RemoveTree(root);
}

// The command line is read in UTF-16: a folder, site or settings file the
// code page cannot spell is refused at once (201), with a line that says
// so, not found out half-way through the installation.
TEST_F(CodePage1252, NamesTheCodePageCannotSpellAreRefusedOnTheCommandLine)
{
    const std::string root = e2e::ScratchDir("CP1252-CommandLine");
    const std::wstring rootW = e2e::Wide(root);
    const std::wstring downloads = rootW + L"\\" + kCyrillicDownloads;
    e2e::MakeWideDir(downloads);
    const Site site(root, "Vantrel-CP1252-CommandLine");
    const e2e::Snapshot before = site.Machine();
    const std::wstring installer = L"\"" + e2e::Wide(e2e::InstallerPath()) + L"\" -acceptEULA ";
    const std::string lacks = " holds characters that the ANSI code page of this system (1252) lacks; ";
    const struct {
        const char* what;
        std::wstring arguments;
        std::wstring workDir;
        std::string line;
    } cases[] = {
        {"an install folder in a Cyrillic folder", L"\"-installDir=" + downloads + L"\\Vantrel-X\"", rootW,
         "Invalid '-installDir' parameter: " + root + "\\????????\\Vantrel-X" + lacks +
             "give a folder whose name that code page can spell."},
        {"a relative install folder in a Cyrillic current folder", L"-installDir=Vantrel-X", downloads,
         "Invalid '-installDir' parameter: " + root + "\\????????\\Vantrel-X" + lacks +
             "give a folder whose name that code page can spell."},
        {"a Cyrillic site name", L"-site=Vantrel-\u041b\u0430\u0431", rootW,
         "Invalid '-site' parameter: Vantrel-???" + lacks + "give a site name that code page can spell."},
        {"a fullwidth backslash in a site name", L"-site=Vantrel-CP1252-CommandLine\uff3c..", rootW,
         "Invalid '-site' parameter: Vantrel-CP1252-CommandLine?.." + lacks +
             "give a site name that code page can spell."},
        {"a settings file in a Cyrillic folder",
         L"\"-installDir=" + e2e::Wide(site.dir) + L"\" \"-settings=" + downloads + L"\\s.ini\"", rootW,
         "Invalid '-settings' parameter: " + root + "\\????????\\s.ini" + lacks +
             "give a file whose name that code page can spell."},
    };
    for (const auto& c : cases) {
        const RunResult r = e2e::RunCommandLineW(installer + c.arguments, c.workDir);
        EXPECT_EQ(201u, r.exitCode) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.line + "\n") << c.what;
        EXPECT_EQ("", e2e::Differences(before, site.Machine())) << c.what;
    }
    EXPECT_TRUE(Entries(downloads).empty());
    e2e::RemoveTree(root);
}

// The integrity check reads the installer's own file by its real name: an
// intact copy in such a folder passes (the help request then gives 200), a
// damaged one gives 90, never "CreateFile() failed".
TEST_F(CodePage1252, TheIntegrityCheckReadsItsOwnFileWhereverItLies)
{
    const std::string root = e2e::ScratchDir("CP1252-Integrity");
    for (const std::wstring& folder : {kCyrillicDownloads, kGeorgianDownloads, kLookAlikes}) {
        const std::wstring installer = CopyInstallerInto(root, folder);
        RunResult r = e2e::RunCommandLineW(L"\"" + installer + L"\" -?", e2e::Wide(root));
        EXPECT_EQ(200u, r.exitCode) << e2e::Ansi(folder) << "\n" << r.out;

        const std::string copy = e2e::ShortPath(installer);
        std::string bytes = e2e::ReadWholeFile(copy);
        ASSERT_FALSE(bytes.empty());
        bytes.back() ^= 0x01;
        e2e::WriteWholeFile(copy, bytes);
        r = e2e::RunCommandLineW(L"\"" + installer + L"\" -?", e2e::Wide(root));
        EXPECT_EQ(90u, r.exitCode) << e2e::Ansi(folder) << "\n" << r.out;
        EXPECT_TRUE(Contains(r.out, "Installer integrity check failed: ")) << r.out;
    }
    e2e::RemoveTree(root);
}

// Run without options from a Cyrillic download folder, the installer passes
// its check and shows its dialog: the licence, and the installed site in
// its list.
TEST_F(CodePage1252, TheDialogOpensFromAFolderTheCodePageCannotSpell)
{
    const std::string root = e2e::ScratchDir("CP1252-Dialog");
    const std::wstring installer = CopyInstallerInto(root, kCyrillicDownloads);
    const Site site(root, "Vantrel-CP1252-Dialog");
    const e2e::Snapshot before = site.Machine();
    ASSERT_EQ(0u, e2e::RunCommandLineW(site.InstallCommand(installer), e2e::Wide(root)).exitCode);

    e2e::Background pilot(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"),
                          "--timeout=90 \"dialog=Corvane Vantrel 4.10 Installer\" show click=Cancel gone");
    const RunResult r = e2e::RunCommandLineW(L"\"" + installer + L"\"", installer.substr(0, installer.rfind(L'\\')));
    const RunResult shown = pilot.Finish();
    EXPECT_EQ(0u, shown.exitCode) << shown.out;
    EXPECT_EQ(202u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(shown.out, "RichEdit20A - enabled CORVANE VANTREL 4.10\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "\n  row: Vantrel-CP1252-Dialog | 4.10\n")) << shown.out;

    EXPECT_EQ(0u, e2e::RunCommandLineW(site.RemovalCommand(), e2e::Wide(root)).exitCode);
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000));
    EXPECT_EQ("", e2e::Differences(before, site.Machine()));
    e2e::RemoveTree(root);
}

// Code page 932: "表示" (display) and "Vantrel-ソフト"; the first byte pair
// of each ends in 0x5C.
const std::string kFolder = "\x95\x5C\x8E\xA6";
const std::string kSite = "Vantrel-\x83\x5C\x83\x74\x83\x67";

TEST(CodePage932, ASiteWhoseNamesHoldABackslashByteInstallsUpgradesAndGoes)
{
    ASSERT_EQ(932u, GetACP()) << "this test needs Wine started with LC_ALL=ja_JP.UTF-8 and that glibc locale";

    const std::string root = e2e::ScratchDir("CodePage932") + "\\" + kFolder;
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    const std::string dir = root + "\\" + kSite;
    const std::string startMenu = e2e::ProgramsFolder() + "\\Corvane " + kSite;
    e2e::DeleteRegTree(kUninstallKey + "\\" + kSite);
    const e2e::Snapshot before = e2e::TakeSnapshot({root, startMenu}, {kUninstallKey + "\\" + kSite});

    RunResult r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(startMenu + "\\Uninstall " + kSite + ".lnk"));
    EXPECT_EQ(1u, ServicesUnder(dir).size());
    std::string installDir;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "InstallDir", installDir));
    EXPECT_EQ(dir, installDir);

    r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Uninstalling the existing " + kSite + " 4.10 installation\n")) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));

    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "UninstallString", registered));
    r = e2e::RunCommandLine(registered + " -unat", root);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir, 10000)) << r.out;
    EXPECT_TRUE(ServicesUnder(dir).empty());
    EXPECT_EQ("", e2e::Differences(before, e2e::TakeSnapshot({root, startMenu}, {kUninstallKey + "\\" + kSite})))
        << r.out;

    e2e::RemoveTree(e2e::ScratchDir("CodePage932"));
}

// Hangul is not in code page 932: a download and a temporary folder named
// in it are reached by their short names.
TEST(CodePage932, FoldersNamedInHangulInstallUpgradeAndGo)
{
    ASSERT_EQ(932u, GetACP()) << "this test needs Wine started with LC_ALL=ja_JP.UTF-8 and that glibc locale";
    const std::wstring hangulDownloads = L"\ub2e4\uc6b4\ub85c\ub4dc";
    const std::wstring hangulTemp = L"\uc784\uc2dc";
    ASSERT_FALSE(CodePageSpells(hangulDownloads));
    InstallUpgradeAndRemove("CP932-Hangul", {"Hangul download and temporary folders", hangulDownloads, hangulTemp});
}

// A user named in Cyrillic on a Western Windows: the profile, and with it
// the Start menu and the temporary folder, lie in a folder the code page
// cannot spell. (The installer's own folder is the other tests' matter.)
TEST(CyrillicProfile, AUserNamedInCyrillicInstallsUpgradesAndRemoves)
{
    ASSERT_EQ(1252u, GetACP()) << "this test needs Wine started with LC_ALL=C.UTF-8";
    wchar_t profile[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, profile, CSIDL_PROFILE, FALSE));
    ASSERT_FALSE(CodePageSpells(profile)) << "this test needs a prefix made for a user named in Cyrillic";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_EQ(0, std::wstring(temp).compare(0, wcslen(profile), profile)) << "the temporary folder is the profile's";

    const std::string root = e2e::ScratchDir("CyrillicProfile");
    const std::wstring installer = e2e::Wide(e2e::InstallerPath());
    const std::wstring home = profile;
    const Site site(root, "Vantrel-Profile");
    const e2e::Snapshot before = site.Machine();

    RunResult r = e2e::RunCommandLineW(site.InstallCommand(installer), home);
    ASSERT_EQ(0u, r.exitCode) << r.out;
    for (const char* shortcut : {"\\Uninstall Vantrel-Profile.lnk", "\\Vantrel-Profile Control Panel.lnk"})
        EXPECT_TRUE(e2e::FileExists(site.startMenu + shortcut)) << shortcut;
    // What the installation recorded for later names the Start-menu folder
    // in a form that works when read back.
    std::string param;
    ASSERT_TRUE(e2e::ReadRegString(site.Key(), "UninstallParam", param));
    const std::string folderName = "\\Corvane Vantrel-Profile";
    const size_t end = param.find(folderName + "\"");
    ASSERT_NE(end, std::string::npos) << param;
    const size_t from = param.rfind("\"-delDir=", end);
    ASSERT_NE(from, std::string::npos) << param;
    const std::string menuFolder = param.substr(from + 9, end + folderName.size() - from - 9);
    EXPECT_FALSE(Contains(menuFolder, "?")) << param;
    EXPECT_TRUE(e2e::DirExists(menuFolder)) << menuFolder;

    r = e2e::RunCommandLineW(site.InstallCommand(installer), home);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(r.out, "Uninstalling the existing Vantrel-Profile 4.10 installation\n")) << r.out;

    r = e2e::RunCommandLineW(site.RemovalCommand(), home);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << r.out;
    EXPECT_FALSE(e2e::DirExists(menuFolder));
    EXPECT_EQ("", e2e::Differences(before, site.Machine())) << r.out;
    e2e::RemoveTree(root);
}

// The log holds the double-byte names in UTF-8, and its own name may hold
// them: the uninstaller's relaunched copy finds it by that name too.
TEST(CodePage932, TheLogHoldsDoubleByteNamesAsUtf8)
{
    ASSERT_EQ(932u, GetACP()) << "this test needs Wine started with LC_ALL=ja_JP.UTF-8 and that glibc locale";

    const std::string root = e2e::ScratchDir("CodePage932Log") + "\\" + kFolder;
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    const std::string dir = root + "\\" + kSite;
    const std::string log = root + "\\" + kSite + ".log";
    e2e::DeleteRegTree(kUninstallKey + "\\" + kSite);

    RunResult r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA \"-log=" + log + "\"");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    std::vector<std::string> lines = e2e::ReadLogLines(log);
    ASSERT_FALSE(lines.empty()) << "no log at " << log;
    const std::string installing = "Installing " + e2e::Utf8FromAnsi(dir) + "\\Vantrel.exe";
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), installing));
    EXPECT_EQ(lines.back(), "==== Exit code 0");

    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "UninstallString", registered));
    r = e2e::RunCommandLine(registered + " -unat \"-log=" + log + "\"", root);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir, 10000)) << r.out;
    lines = e2e::ReadLogLines(log);
    EXPECT_EQ(3u, e2e::LogHeaders(lines).size()) << "the installer, the uninstaller and its copy";
    EXPECT_EQ(e2e::LogExitLines(lines),
              (std::vector<std::string>{"==== Exit code 0", "==== Exit code 0", "==== Exit code 0"}));
    const std::string completed =
        "Corvane " + e2e::Utf8FromAnsi(kSite) + " 4.10 (remove only) uninstallation completed.";
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), completed));

    e2e::RemoveTree(e2e::ScratchDir("CodePage932Log"));
}

}  // namespace
