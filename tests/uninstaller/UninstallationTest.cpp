#include "uninstaller/Uninstallation.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;
using Removal = UninstallSystem::Removal;

const std::string kEntry = R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel)";
const std::string kExtKey = R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs)";
const std::string kProgIdKey = R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Corvane.Vantrel.4.10.Settings)";
const std::string kProgId = "Corvane.Vantrel.4.10.Settings";
const std::string kMakerKey = R"(HKEY_LOCAL_MACHINE\SOFTWARE\Corvane)";

// A machine in memory that logs every change in order.
class FakeSystem : public UninstallSystem {
public:
    std::set<std::string> files, keys;
    std::map<std::string, std::vector<std::string>> dirs;  // directory -> foreign entries
    std::map<std::string, std::string> defaults;           // key -> default value
    std::set<std::string> inUse, undeletable;
    // Short spellings of folders and the long names they stand for.
    std::map<std::string, std::string> longNames;
    std::set<std::wstring> links;
    std::vector<std::string> log;

    Outcome RemoveFile(const std::string& path) override
    {
        if (!files.count(path))
            return {Removal::Missing, ""};
        if (undeletable.count(path))
            return {Removal::Failed, "Access is denied."};
        log.push_back("delete " + path);
        files.erase(path);
        return {inUse.count(path) ? Removal::AtReboot : Removal::Removed, ""};
    }
    Outcome RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries) override
    {
        auto it = dirs.find(path);
        if (it == dirs.end())
            return {Removal::Missing, ""};
        entries = it->second;
        if (!entries.empty())
            return {};
        log.push_back("rmdir " + path);
        dirs.erase(it);
        return {};
    }
    Outcome DeleteRegistryKey(const std::string& path) override
    {
        if (!keys.count(path))
            return {Removal::Missing, ""};
        if (undeletable.count(path))
            return {Removal::Failed, "Access is denied."};
        log.push_back("delkey " + path);
        keys.erase(path);
        defaults.erase(path);
        return {};
    }
    bool ReadDefaultValue(const std::string& path, std::string& value) override
    {
        auto it = defaults.find(path);
        if (it == defaults.end())
            return false;
        value = it->second;
        return true;
    }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    Outcome UnregisterService(const std::string& executable) override
    {
        log.push_back("unregsvc " + executable);
        return {};
    }
    Outcome UnregisterComServer(const std::string& dll) override
    {
        log.push_back("unregsvr " + dll);
        return {};
    }
    std::wstring NamedPath(const std::string& path) override
    {
        for (const auto& name : longNames) {
            if (StartsWithIgnoreCase(path + "\\", name.first + "\\"))
                return WideFromAnsi(name.second + path.substr(name.first.size()));
        }
        return WideFromAnsi(path);
    }
    bool IsLink(const std::wstring& namedPath) override { return links.count(namedPath) != 0; }
};

// What a default site's installation records, in its order.
std::vector<UninstallAction> DefaultSiteRecord()
{
    return {{K::ShareResources, "Lanterrow"},
            {K::Directory, R"(C:\V)"},
            {K::MainFile, R"(C:\V\Vantrel.exe)"},
            {K::File, R"(C:\V\VantrelCfgManip.dll)"},
            {K::File, R"(C:\V\uninst.exe)"},
            {K::Directory, R"(C:\Menu\Corvane Vantrel)"},
            {K::File, R"(C:\Menu\Corvane Vantrel\Vantrel Control Panel.lnk)"},
            {K::RegistryKey, kExtKey},
            {K::RegistryKey, kProgIdKey},
            {K::FileAssociation, ".vrs:" + kProgId},
            {K::Service, R"(C:\V\Vantrel.exe)"},
            {K::ComServer, R"(C:\V\VantrelCfgManip.dll)"},
            {K::RegistryKey, kEntry}};
}

// The machine right after that installation.
FakeSystem InstalledMachine()
{
    FakeSystem machine;
    machine.files = {R"(C:\V\Vantrel.exe)", R"(C:\V\VantrelCfgManip.dll)", R"(C:\V\uninst.exe)",
                     R"(C:\Menu\Corvane Vantrel\Vantrel Control Panel.lnk)"};
    machine.dirs = {{R"(C:\V)", {}}, {R"(C:\Menu\Corvane Vantrel)", {}}};
    machine.keys = {kExtKey, kProgIdKey, kEntry, kMakerKey};
    machine.defaults = {{kExtKey, kProgId}};
    return machine;
}

struct Outcome {
    int result;
    std::vector<std::string> lines;
};

Outcome Uninstall(FakeSystem& machine, const std::vector<UninstallAction>& record = DefaultSiteRecord())
{
    Outcome outcome;
    UninstallPlan plan = PlanUninstallation(record, kEntry);
    plan.scope.site = "Vantrel";
    plan.scope.installDir = machine.NamedPath(R"(C:\V)");
    plan.scope.programsFolders = {L"C:\\Menu"};
    outcome.result =
        RunUninstallation(plan, machine, [&](const std::string& line) { outcome.lines.push_back(line); });
    return outcome;
}

bool HasLine(const Outcome& o, const std::string& text)
{
    for (const std::string& line : o.lines) {
        if (line == text)
            return true;
    }
    return false;
}

TEST(Uninstallation, UndoesInReverseWithRegistrationsBeforeTheirFilesAndTheEntryLast)
{
    FakeSystem machine = InstalledMachine();
    const Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallSucceeded);
    const std::vector<std::string> expected = {
        "unregsvr C:\\V\\VantrelCfgManip.dll",
        "unregsvc C:\\V\\Vantrel.exe",
        "delkey " + kExtKey,  // the association, while it is still ours
        "delkey " + kProgIdKey,
        "delete C:\\Menu\\Corvane Vantrel\\Vantrel Control Panel.lnk",
        "rmdir C:\\Menu\\Corvane Vantrel",
        "delete C:\\V\\uninst.exe",
        "delete C:\\V\\VantrelCfgManip.dll",
        "delete C:\\V\\Vantrel.exe",
        "rmdir C:\\V",
        "delkey " + kEntry,
    };
    EXPECT_EQ(machine.log, expected);
}

TEST(Uninstallation, AnAssociationTakenByAnotherProgramIsLeftAlone)
{
    FakeSystem machine = InstalledMachine();
    machine.defaults[kExtKey] = "OtherEditor.Document";
    const Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_TRUE(machine.keys.count(kExtKey));
    EXPECT_EQ(machine.defaults[kExtKey], "OtherEditor.Document");
    EXPECT_FALSE(machine.keys.count(kProgIdKey));
    EXPECT_TRUE(HasLine(o, "File association for extension '.vrs' left alone: it now belongs to OtherEditor.Document"));
}

TEST(Uninstallation, KeepsWhatTheProductCreatedAndTheDirectoryHoldingIt)
{
    FakeSystem machine = InstalledMachine();
    machine.dirs[R"(C:\V)"] = {"hostkey.pem", "settings.vrs"};
    const Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_TRUE(machine.dirs.count(R"(C:\V)"));
    EXPECT_FALSE(machine.files.count(R"(C:\V\Vantrel.exe)"));
    EXPECT_FALSE(machine.keys.count(kEntry));
    EXPECT_TRUE(HasLine(o, R"(Keeping C:\V: it holds what the installation did not put there: hostkey.pem, settings.vrs)"));
}

TEST(Uninstallation, AFileInUseGoesAtRebootAndCountsAsRemoved)
{
    FakeSystem machine = InstalledMachine();
    machine.inUse.insert(R"(C:\V\Vantrel.exe)");
    const Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_FALSE(machine.keys.count(kEntry));
    EXPECT_TRUE(HasLine(o, R"(Removing C:\V\Vantrel.exe: in use, scheduled for deletion on reboot)"));
}

TEST(Uninstallation, ARealFailureGives13RemovesTheRestKeepsTheEntryAndASecondRunFinishes)
{
    FakeSystem machine = InstalledMachine();
    machine.undeletable.insert(R"(C:\V\VantrelCfgManip.dll)");
    Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(HasLine(o, R"(Removing C:\V\VantrelCfgManip.dll failed: Access is denied.)"));
    EXPECT_EQ(machine.files, std::set<std::string>{R"(C:\V\VantrelCfgManip.dll)"});
    EXPECT_TRUE(machine.keys.count(kEntry));
    EXPECT_TRUE(machine.keys.count(kMakerKey));

    // The cause goes away; the same entry finishes the job. The service's
    // executable is gone by now, so there is nothing to run for it.
    machine.undeletable.clear();
    machine.log.clear();
    o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_TRUE(machine.files.empty());
    EXPECT_TRUE(machine.dirs.empty());
    EXPECT_FALSE(machine.keys.count(kEntry));
    EXPECT_TRUE(HasLine(o, R"(Unregistering service C:\V\Vantrel.exe skipped: the file is gone)"));
}

// An altered string: what lies outside the installation is refused with a
// line naming it, counts as a failure and keeps the entry; the rest goes.
TEST(Uninstallation, RefusesWhatNoInstallationRecordsAndKeepsTheEntry)
{
    FakeSystem machine = InstalledMachine();
    machine.files.insert(R"(C:\Windows\win.ini)");
    machine.keys.insert(R"(HKEY_LOCAL_MACHINE\SOFTWARE)");
    std::vector<UninstallAction> record = DefaultSiteRecord();
    record.insert(record.begin() + 2, {K::File, R"(C:\Windows\win.ini)"});
    record.insert(record.begin() + 2, {K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE)"});
    record.insert(record.begin() + 2, {K::ComServer, R"(C:\V\..\Windows\evil.dll)"});
    const Outcome o = Uninstall(machine, record);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(HasLine(o, R"(Refusing -delFile=C:\Windows\win.ini: outside the installation's folders)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -delRegKey=HKEY_LOCAL_MACHINE\SOFTWARE: not a registry key of the installation)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -unregSvr=C:\V\..\Windows\evil.dll: not a plain absolute path)"));
    EXPECT_TRUE(machine.files.count(R"(C:\Windows\win.ini)"));
    EXPECT_TRUE(machine.keys.count(R"(HKEY_LOCAL_MACHINE\SOFTWARE)"));
    EXPECT_TRUE(machine.keys.count(kEntry));
    for (const std::string& change : machine.log)
        EXPECT_EQ(change.find("evil"), std::string::npos) << change;
    // What was the installation's is gone all the same.
    EXPECT_FALSE(machine.files.count(R"(C:\V\Vantrel.exe)"));
    EXPECT_FALSE(machine.keys.count(kProgIdKey));
}

// The maker's key stays whatever the site: the last site, the default site
// (which shares it with the maker's other products) and a named one alike.
TEST(Uninstallation, NeverTouchesTheMakersKey)
{
    for (const bool defaultSite : {true, false}) {
        FakeSystem machine = InstalledMachine();
        std::vector<UninstallAction> record = DefaultSiteRecord();
        if (!defaultSite)
            record.erase(record.begin());
        const Outcome o = Uninstall(machine, record);
        EXPECT_EQ(o.result, UninstallSucceeded);
        EXPECT_EQ(machine.keys, std::set<std::string>{kMakerKey}) << defaultSite;
    }
}

// A link inside the install folder, or the install folder replaced by one,
// is never followed: what lies behind it is refused and counts as a failure;
// what is not reached through it still goes.
TEST(Uninstallation, NeverDeletesOrUnregistersThroughALink)
{
    FakeSystem machine = InstalledMachine();
    machine.files.insert(R"(C:\V\logs\bait.txt)");
    machine.links.insert(L"C:\\V\\logs");
    std::vector<UninstallAction> record = DefaultSiteRecord();
    record.insert(record.begin() + 2, {K::File, R"(C:\V\logs\bait.txt)"});
    record.insert(record.begin() + 2, {K::ComServer, R"(C:\V\logs\system.dll)"});
    Outcome o = Uninstall(machine, record);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(HasLine(o, R"(Refusing -delFile=C:\V\logs\bait.txt: the link C:\V\logs is not followed)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -unregSvr=C:\V\logs\system.dll: the link C:\V\logs is not followed)"));
    EXPECT_TRUE(machine.files.count(R"(C:\V\logs\bait.txt)"));
    EXPECT_TRUE(machine.keys.count(kEntry));
    EXPECT_FALSE(machine.files.count(R"(C:\V\Vantrel.exe)"));

    // The install folder itself is a link: nothing in it is touched, not
    // even what the installation recorded; the Start menu still goes.
    machine = InstalledMachine();
    machine.links.insert(L"C:\\V");
    o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(HasLine(o, R"(Refusing -delDir=C:\V: the link C:\V is not followed)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -unregSvc=C:\V\Vantrel.exe: the link C:\V is not followed)"));
    for (const std::string& change : machine.log)
        EXPECT_EQ(change.find("C:\\V"), std::string::npos) << change;
    EXPECT_FALSE(machine.files.count(R"(C:\Menu\Corvane Vantrel\Vantrel Control Panel.lnk)"));
    EXPECT_TRUE(machine.keys.count(kEntry));
}

// Tokens and "InstallDir" are judged by the folders they name: a short
// spelling of the install folder is the install folder, a short spelling
// that names another folder is not.
TEST(Uninstallation, JudgesShortNamesByTheFoldersTheyName)
{
    FakeSystem machine = InstalledMachine();
    machine.longNames = {{R"(C:\VANTRE~1)", R"(C:\V)"}, {R"(C:\WINDOW~1)", R"(C:\Windows)"}};
    machine.files.insert(R"(C:\VANTRE~1\readme.txt)");
    machine.files.insert(R"(C:\WINDOW~1\win.ini)");
    std::vector<UninstallAction> record = DefaultSiteRecord();
    record.insert(record.begin() + 2, {K::File, R"(C:\VANTRE~1\readme.txt)"});
    record.insert(record.begin() + 2, {K::File, R"(C:\WINDOW~1\win.ini)"});
    const Outcome o = Uninstall(machine, record);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_FALSE(machine.files.count(R"(C:\VANTRE~1\readme.txt)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -delFile=C:\WINDOW~1\win.ini: outside the installation's folders)"));
    EXPECT_TRUE(machine.files.count(R"(C:\WINDOW~1\win.ini)"));
}

}  // namespace
