/*
 * Checks JudgeAction, which decides whether one uninstall action, given as a kind and its recorded
 * text, stays within a single installation's scope. Scope builds an InstallationScope with fixed
 * system folders and the given site and install folder. Judge converts the recorded ANSI text with
 * WideFromAnsi and also passes it as the path named, and an empty refusal means allowed. The big
 * table runs under code page 932 so that double-byte names are covered. Later tests separate the
 * recorded text from the folder it names, list install folders that must confine to nothing, and
 * read mustNotBeLinks, the folders the verdict wants checked for links.
 */
#include "uninstaller/InstallationScope.h"

#include "RiRavLib/HostCodePage.h"
#include "RiRavLib/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

// A machine whose folders are named as written.
InstallationScope Scope(const std::string& site, const std::string& installDir)
{
    // Every field but site and installDir is fixed, so each case is judged against the same
    // machine.
    InstallationScope scope;
    scope.site = site;
    // Goes through WideFromAnsi, so under code page 932 a double-byte install folder from the
    // table becomes the wide characters that the recorded paths also convert to.
    scope.installDir = WideFromAnsi(installDir);
    scope.programsFolders = {LR"(C:\Users\Admin\Start Menu\Programs)", LR"(C:\ProgramData\Start Menu\Programs)"};
    scope.adminToolsFolder = LR"(C:\ProgramData\Start Menu\Programs\Administrative Tools)";
    scope.windowsFolder = LR"(C:\Windows)";
    scope.programFilesFolders = {LR"(C:\Program Files)", LR"(C:\Program Files (x86))", L""};
    scope.profilesFolder = LR"(C:\Users)";
    return scope;
}

// The verdict on a path named as written.
ScopeVerdict Judge(K kind, const std::string& value, const InstallationScope& scope)
{
    // The value is passed both as recorded text and, converted, as the path it names. These cases
    // therefore contain no short names and no characters missing from the code page.
    return JudgeAction({kind, value}, WideFromAnsi(value), scope);
}

std::string ReasonToRefuse(K kind, const std::string& value, const InstallationScope& scope)
{
    // An empty string means the action is allowed; any other text is the reason for refusing it.
    return Judge(kind, value, scope).refusal;
}

struct Case {
    const char* what;
    const char* site;
    std::string installDir;
    K kind;
    std::string value;
    // True when the row expects an empty refusal.
    bool allowed;
};

// "ソ" is 0x83 0x5C and "表" 0x95 0x5C in code page 932.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";

// The allowed rows cover what an installation records: its folder and contents, its Start-menu
// folder and shortcuts, its own Administrative Tools shortcut, its Uninstall entry, and the
// association keys. The refused rows cover paths outside or above the folder, siblings sharing its
// prefix, non-plain spellings (.., ., a trailing blank, \\?\, \\.\, streams, doubled backslashes),
// and registry keys above or beside the site's own. The association keys and association are
// allowed only for the default site; a named site gets neither.
const Case kCases[] = {
    // What an installation records.
    {"the install folder", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S\Vantrel)", true},
    {"the install folder with a trailing backslash", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S\Vantrel\)",
     true},
    {"a folder inside it", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S\Vantrel\docs)", true},
    {"a file inside it", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\docs\readme.txt)", true},
    {"a file in other letter case", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(c:\s\VANTREL\uninst.exe)", true},
    {"slashes as separators", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:/S/Vantrel/uninst.exe)", true},
    {"the main file", "Vantrel", R"(C:\S\Vantrel)", K::MainFile, R"(C:\S\Vantrel\Vantrel.exe)", true},
    {"the service", "Vantrel", R"(C:\S\Vantrel)", K::Service, R"(C:\S\Vantrel\Vantrel.exe)", true},
    {"the COM server", "Vantrel", R"(C:\S\Vantrel)", K::ComServer, R"(C:\S\Vantrel\VantrelCfgManip.dll)", true},
    {"a share's install folder", "Vantrel", R"(\\srv\apps\Vantrel)", K::File, R"(\\SRV\Apps\Vantrel\a.dll)", true},
    {"the Start-menu folder", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::Directory,
     R"(C:\Users\Admin\Start Menu\Programs\Corvane Vantrel-Lab)", true},
    {"a shortcut in it", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::File,
     R"(C:\Users\Admin\Start Menu\Programs\Corvane Vantrel-Lab\Uninstall Vantrel-Lab.lnk)", true},
    {"a shortcut in the common Start-menu folder", "Vantrel", R"(C:\S\Vantrel)", K::File,
     R"(C:\ProgramData\Start Menu\Programs\Corvane Vantrel\Vantrel Control Panel.lnk)", true},
    {"the Administrative Tools shortcut", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::File,
     R"(C:\ProgramData\Start Menu\Programs\Administrative Tools\Vantrel-Lab Control Panel.lnk)", true},
    {"the site's Uninstall entry", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel-Lab)", true},
    {"the association's extension key", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs)", true},
    {"the ProgID key", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Corvane.Vantrel.4.10.Settings)", true},
    {"a verb's command key of an earlier release", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(hkey_local_machine\software\classes\Corvane.Vantrel.4.07.Settings\Shell\Manage\command)", true},
    {"the association", "Vantrel", R"(C:\S\Vantrel)", K::FileAssociation, ".vrs:Corvane.Vantrel.4.10.Settings", true},
    {"a companion product", "Vantrel", R"(C:\S\Vantrel)", K::ShareResources, "Lanterrow", true},
    {"a name ending in a trail byte 0x5C", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\)" + kSo, true},
    {"a double-byte install folder", "Vantrel", R"(C:\)" + kSo + R"(\Vantrel)", K::File,
     R"(C:\)" + kSo + R"(\Vantrel\uninst.exe)", true},

    // What no installation records.
    {"a system file", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\Windows\win.ini)", false},
    {"a system folder", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\Windows)", false},
    {"the folder above", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S)", false},
    {"a file named like the folder", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel)", false},
    {"a sibling sharing the prefix", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel-Two\uninst.exe)", false},
    {"a sibling folder sharing the prefix", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S\Vantrel-Two)", false},
    {"a way out with ..", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\..\..\Windows\win.ini)", false},
    {"a folder .. inside", "Vantrel", R"(C:\S\Vantrel)", K::Directory, R"(C:\S\Vantrel\..)", false},
    {"a . component", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\.\uninst.exe)", false},
    {"a component Windows shortens", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\...\x.exe)", false},
    {"a trailing blank", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\x.exe )", false},
    {"a relative path", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(Vantrel\uninst.exe)", false},
    {"a drive-relative path", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:Vantrel\uninst.exe)", false},
    {"a rooted path without drive", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(\S\Vantrel\uninst.exe)", false},
    {"a \\\\?\\ path", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(\\?\C:\S\Vantrel\uninst.exe)", false},
    {"a \\\\.\\ path", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(\\.\C:\S\Vantrel\uninst.exe)", false},
    {"a stream", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\x:y)", false},
    {"a doubled backslash", "Vantrel", R"(C:\S\Vantrel)", K::File, R"(C:\S\Vantrel\\uninst.exe)", false},
    {"an empty path", "Vantrel", R"(C:\S\Vantrel)", K::File, "", false},
    {"a service elsewhere", "Vantrel", R"(C:\S\Vantrel)", K::Service, R"(C:\Windows\system32\svchost.exe)", false},
    {"a COM server elsewhere", "Vantrel", R"(C:\S\Vantrel)", K::ComServer, R"(C:\Users\x\evil.dll)", false},
    {"a COM server in the Start menu", "Vantrel", R"(C:\S\Vantrel)", K::ComServer,
     R"(C:\Users\Admin\Start Menu\Programs\Corvane Vantrel\x.dll)", false},
    {"the main file elsewhere", "Vantrel", R"(C:\S\Vantrel)", K::MainFile, R"(C:\Windows\explorer.exe)", false},
    {"the Programs folder itself", "Vantrel", R"(C:\S\Vantrel)", K::Directory,
     R"(C:\Users\Admin\Start Menu\Programs)", false},
    {"another site's Start-menu folder", "Vantrel", R"(C:\S\Vantrel)", K::Directory,
     R"(C:\Users\Admin\Start Menu\Programs\Corvane Vantrel-Lab)", false},
    {"another Administrative Tools shortcut", "Vantrel", R"(C:\S\Vantrel)", K::File,
     R"(C:\ProgramData\Start Menu\Programs\Administrative Tools\Services.lnk)", false},
    {"everything, with the drive as install folder", "Vantrel", R"(C:\)", K::File, R"(C:\Windows\win.ini)", false},
    {"anything, without an install folder", "Vantrel", "", K::File, R"(C:\S\Vantrel\uninst.exe)", false},
    {"anything, with a relative install folder", "Vantrel", "Vantrel", K::File, R"(Vantrel\uninst.exe)", false},
    {"a registry hive", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE)", false},
    {"all classes", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes)", false},
    {"another site's entry", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel-Lab)", false},
    {"the whole Uninstall key", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)", false},
    {"a way out of the entry with ..", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel\..\..)", false},
    {"the entry under another root", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel)", false},
    {"another extension", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.exe)",
     false},
    {"a key under the extension", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs\ShellNew)", false},
    {"another ProgID", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\exefile\shell\open\command)", false},
    {"a ProgID without version", "Vantrel", R"(C:\S\Vantrel)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Corvane.Vantrel.Settings)", false},
    {"association keys of a named site", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::RegistryKey,
     R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs)", false},
    {"the association of another extension", "Vantrel", R"(C:\S\Vantrel)", K::FileAssociation,
     ".exe:Corvane.Vantrel.4.10.Settings", false},
    {"the association of another ProgID", "Vantrel", R"(C:\S\Vantrel)", K::FileAssociation, ".vrs:exefile", false},
    {"the association without ProgID", "Vantrel", R"(C:\S\Vantrel)", K::FileAssociation, ".vrs", false},
    {"an association by a named site", "Vantrel-Lab", R"(C:\S\Vantrel-Lab)", K::FileAssociation,
     ".vrs:Corvane.Vantrel-Lab.4.10.Settings", false},

    // Double-byte characters are characters: a trail byte 0x5C ends no
    // folder, and a trail byte that looks like a letter is not folded.
    {"a folder ending in a trail byte 0x5C is no prefix", "Vantrel", R"(C:\S\)" + kHyo, K::File,
     R"(C:\S\)" + kHyo + R"(x\uninst.exe)", false},
    {"a trail byte in letter case", "Vantrel", "C:\\S\\\x83\x61", K::File, "C:\\S\\\x83\x41\\uninst.exe", false},
};

// The table is read as on a Japanese system (code page 932), whose trail
// bytes include 0x5C ("\\") and the ASCII letters.
TEST(InstallationScope, AllowsWhatAnInstallationRecordsAndRefusesTheRest)
{
    // Under code page 932, trail bytes of double-byte characters may equal '\' or an ASCII letter,
    // which the last two table rows rely on.
    ScopedHostAnsiCodePage codePage(932);
    for (const Case& c : kCases) {
        // Each row gets a fresh scope from its own site and install folder.
        const std::string reason = ReasonToRefuse(c.kind, c.value, Scope(c.site, c.installDir));
        // The reason is streamed as well, so a row expected allowed but refused shows why it was
        // refused.
        EXPECT_EQ(reason.empty(), c.allowed) << c.what << ": " << c.value << " -> " << reason;
    }
}

// With no Administrative Tools folder, the shortcut's bare name, with or without a leading
// backslash, is expected to be refused. Joining an empty folder with the name must not yield an
// allowed path.
TEST(InstallationScope, WithoutAdministrativeToolsFolderItsShortcutIsRefused)
{
    ScopedHostAnsiCodePage codePage(932);
    InstallationScope scope = Scope("Vantrel", R"(C:\S\Vantrel)");
    scope.adminToolsFolder.clear();
    EXPECT_FALSE(ReasonToRefuse(K::File, R"(\Vantrel Control Panel.lnk)", scope).empty());
    EXPECT_FALSE(ReasonToRefuse(K::File, R"(Vantrel Control Panel.lnk)", scope).empty());
}

struct FolderCase {
    const char* what;
    const char* site;
    std::string installDir;  // as the machine names it
    // True when files inside the folder, and the folder itself, may be acted on.
    bool confines;
};

// An install folder that no installation can have confines to nothing: not
// even the files in it may be touched.
TEST(InstallationScope, AnInstallFolderNoInstallationCanHaveConfinesToNothing)
{
    // The default site may live in a folder of any name, while a named site's folder must end in
    // its own name, in any letter case. Drives, shares, the Windows and system folders, anything
    // under Windows, either Program Files folder, the profiles folder and a profile's own folder
    // confine to nothing, as does another site's folder.
    const FolderCase cases[] = {
        {"a folder of the site", "Vantrel", R"(C:\Program Files\Vantrel)", true},
        {"a named site's folder, in other letter case", "Vantrel-East", R"(D:\Apps\vantrel-EAST)", true},
        {"a default site's folder of any other name", "Vantrel", R"(C:\Servers\SSH)", true},
        {"a folder inside a profile", "Vantrel", R"(C:\Users\Admin\Vantrel)", true},
        {"a drive", "Vantrel", R"(C:\)", false},
        {"a share", "Vantrel", R"(\\srv\apps)", false},
        {"the Windows folder", "Vantrel", R"(C:\Windows)", false},
        {"the Windows folder in other letter case", "Vantrel", R"(c:\WINDOWS)", false},
        {"the system folder", "Vantrel", R"(C:\Windows\System32)", false},
        {"a site's name under the Windows folder", "Vantrel-X", R"(C:\Windows\Temp\Vantrel-X)", false},
        {"Program Files itself", "Vantrel", R"(C:\Program Files)", false},
        {"the other Program Files", "Vantrel", R"(C:\Program Files (x86))", false},
        {"the profiles folder", "Vantrel", R"(C:\Users)", false},
        {"a profile's own folder", "Vantrel", R"(C:\Users\Admin)", false},
        {"a named site's entry naming another site's folder", "Vantrel-X", R"(C:\s\Vantrel-X2)", false},
        {"a named site's entry naming the default site's folder", "Vantrel-X", R"(C:\s\Vantrel)", false},
        {"the default site's entry naming a named site's folder", "Vantrel", R"(C:\s\Vantrel-X2)", false},
    };
    for (const FolderCase& c : cases) {
        const InstallationScope scope = Scope(c.site, c.installDir);
        // Appends a backslash only when one is missing, so "C:\" gives "C:\hosts" and not
        // "C:\\hosts". The doubled form would be refused for its spelling alone and would hide
        // what the case tests.
        const std::string inside = c.installDir + (c.installDir.back() == '\\' ? "" : "\\") + "hosts";
        // Every kind that carries a file-system path is tried, so no kind escapes the folder rule.
        for (K kind : {K::File, K::MainFile, K::Service, K::ComServer, K::Directory})
            EXPECT_EQ(c.confines, ReasonToRefuse(kind, inside, scope).empty()) << c.what << ": " << inside;
        // The install folder itself, as a Directory action, gets the same verdict as the files
        // inside it.
        EXPECT_EQ(c.confines, ReasonToRefuse(K::Directory, c.installDir, scope).empty()) << c.what;
    }
}

// A short name in a token is judged by the folder it names, not by its text.
TEST(InstallationScope, JudgesWhatAPathNamesNotHowItIsSpelled)
{
    const InstallationScope scope = Scope("Vantrel-X", R"(C:\s\Vantrel-X)");
    struct Named {
        const char* what;
        std::string text;
        std::wstring named;
        bool allowed;
    };
    // The verdict follows the folder named. A short name in the text is allowed only when the long
    // path it names lies inside the install folder. The last row names an allowed path, but its
    // text holds "..", and it is refused, so the text must be plain as well.
    const Named cases[] = {
        {"a short name of the install folder", R"(C:\s\VANTRE~1\readme.txt)", LR"(C:\s\Vantrel-X\readme.txt)", true},
        {"a short name of another site's folder", R"(C:\s\VANT~KC4\readme.txt)", LR"(C:\s\Vantrel-X2\readme.txt)",
         false},
        {"a short name of the Windows folder", R"(C:\WINDOW~1\win.ini)", LR"(C:\Windows\win.ini)", false},
        {"a long name the ANSI code page cannot show", R"(C:\s\Vantrel-X\____~RGO\a.dll)",
         L"C:\\s\\Vantrel-X\\\u0422\u0435\u043c\u043f\\a.dll", true},
        {"text that is no plain path, whatever it names", R"(C:\s\Vantrel-X\..\Vantrel-X\a.dll)",
         LR"(C:\s\Vantrel-X\a.dll)", false},
    };
    // Here the named path is given explicitly, instead of being derived from the text as Judge
    // does.
    for (const Named& c : cases)
        EXPECT_EQ(c.allowed, JudgeAction({K::File, c.text}, c.named, scope).refusal.empty()) << c.what;

    // The install folder itself named in characters the code page lacks.
    InstallationScope wide = Scope("Vantrel", "");
    // Set directly in wide characters, since WideFromAnsi could not produce them. The first call
    // names a file inside this folder and is allowed although its text shows only a short name.
    // The second names a sibling whose wide name ends in an extra '2', and is refused.
    wide.installDir = L"C:\\\u0422\u0435\u043c\u043f\\Vantrel";
    EXPECT_TRUE(
        JudgeAction({K::File, R"(C:\____~RGO\Vantrel\uninst.exe)"}, L"C:\\\u0422\u0435\u043c\u043f\\Vantrel\\uninst.exe",
                    wide)
            .refusal.empty());
    EXPECT_FALSE(JudgeAction({K::File, R"(C:\____~RGP\Vantrel\uninst.exe)"},
                             L"C:\\\u0422\u0435\u043c\u043f2\\Vantrel\\uninst.exe", wide)
                     .refusal.empty());
}

struct LinkCase {
    const char* what;
    K kind;
    std::string value;
    // Expected in order, from the installation's own folder (or its Start-menu folder) down to the
    // deepest entry.
    std::vector<std::wstring> mustNotBeLinks;
};

// Every folder from the installation's own folder down to what is acted on;
// the path itself when acting on it would act on a link's target.
TEST(InstallationScope, NamesTheFoldersThatMustNotBeLinks)
{
    // For a File the list ends at its parent folder; a Directory adds itself; Service and
    // ComServer add the program file too. The Administrative Tools shortcut and registry keys give
    // an empty list. The recorded letter case is kept ("c:\S\..." stays "c:\S\..."), and a
    // folder's trailing backslash is dropped.
    const InstallationScope scope = Scope("Vantrel-X", R"(C:\s\Vantrel-X)");
    const LinkCase cases[] = {
        {"a file in the install folder", K::File, R"(C:\s\Vantrel-X\readme.txt)", {LR"(C:\s\Vantrel-X)"}},
        {"a file deeper down", K::File, R"(c:\S\Vantrel-X\logs\old\bait.txt)",
         {LR"(c:\S\Vantrel-X)", LR"(c:\S\Vantrel-X\logs)", LR"(c:\S\Vantrel-X\logs\old)"}},
        {"the main file", K::MainFile, R"(C:\s\Vantrel-X\Vantrel.exe)", {LR"(C:\s\Vantrel-X)"}},
        {"the install folder", K::Directory, R"(C:\s\Vantrel-X\)", {LR"(C:\s\Vantrel-X)"}},
        {"a folder inside", K::Directory, R"(C:\s\Vantrel-X\logs)", {LR"(C:\s\Vantrel-X)", LR"(C:\s\Vantrel-X\logs)"}},
        {"the service's program", K::Service, R"(C:\s\Vantrel-X\Vantrel.exe)",
         {LR"(C:\s\Vantrel-X)", LR"(C:\s\Vantrel-X\Vantrel.exe)"}},
        {"the COM server", K::ComServer, R"(C:\s\Vantrel-X\sub\Cfg.dll)",
         {LR"(C:\s\Vantrel-X)", LR"(C:\s\Vantrel-X\sub)", LR"(C:\s\Vantrel-X\sub\Cfg.dll)"}},
        {"a Start-menu shortcut", K::File,
         R"(C:\ProgramData\Start Menu\Programs\Corvane Vantrel-X\Uninstall Vantrel-X.lnk)",
         {LR"(C:\ProgramData\Start Menu\Programs\Corvane Vantrel-X)"}},
        {"the Start-menu folder", K::Directory, R"(C:\ProgramData\Start Menu\Programs\Corvane Vantrel-X)",
         {LR"(C:\ProgramData\Start Menu\Programs\Corvane Vantrel-X)"}},
        {"the Administrative Tools shortcut", K::File,
         R"(C:\ProgramData\Start Menu\Programs\Administrative Tools\Vantrel-X Control Panel.lnk)", {}},
        {"a registry key", K::RegistryKey,
         R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel-X)", {}},
    };
    for (const LinkCase& c : cases) {
        const ScopeVerdict verdict = Judge(c.kind, c.value, scope);
        // Every case must be allowed first; the list is only compared for an allowed action.
        EXPECT_EQ("", verdict.refusal) << c.what;
        // The vectors are compared whole, so order, count and spelling of each folder all matter.
        EXPECT_EQ(c.mustNotBeLinks, verdict.mustNotBeLinks) << c.what;
    }
}

}  // namespace
