#include "uninstaller/InstallationScope.h"

#include "RiRavLib/HostCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

InstallationScope Scope(const std::string& site, const std::string& installDir)
{
    InstallationScope scope;
    scope.site = site;
    scope.installDir = installDir;
    scope.programsFolders = {R"(C:\Users\Admin\Start Menu\Programs)", R"(C:\ProgramData\Start Menu\Programs)"};
    scope.adminToolsFolder = R"(C:\ProgramData\Start Menu\Programs\Administrative Tools)";
    return scope;
}

struct Case {
    const char* what;
    const char* site;
    std::string installDir;
    K kind;
    std::string value;
    bool allowed;
};

// "ソ" is 0x83 0x5C and "表" 0x95 0x5C in code page 932.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";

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
    ScopedHostAnsiCodePage codePage(932);
    for (const Case& c : kCases) {
        const std::string reason = ReasonToRefuse({c.kind, c.value}, Scope(c.site, c.installDir));
        EXPECT_EQ(reason.empty(), c.allowed) << c.what << ": " << c.value << " -> " << reason;
    }
}

TEST(InstallationScope, WithoutAdministrativeToolsFolderItsShortcutIsRefused)
{
    ScopedHostAnsiCodePage codePage(932);
    InstallationScope scope = Scope("Vantrel", R"(C:\S\Vantrel)");
    scope.adminToolsFolder.clear();
    EXPECT_FALSE(ReasonToRefuse({K::File, R"(\Vantrel Control Panel.lnk)"}, scope).empty());
    EXPECT_FALSE(ReasonToRefuse({K::File, R"(Vantrel Control Panel.lnk)"}, scope).empty());
}

}  // namespace
