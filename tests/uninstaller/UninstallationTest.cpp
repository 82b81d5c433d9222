#include "uninstaller/Uninstallation.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "context/ExitCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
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
const std::string kJournal = R"(C:\PF\Corvane\Journal\Vantrel.journal)";
const std::string kJournalFolder = R"(C:\PF\Corvane\Journal)";
const std::string kMakerFolder = R"(C:\PF\Corvane)";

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
    Outcome PutBackDefaultValue(const std::string& path, const std::string& previous) override
    {
        if (undeletable.count(path))
            return {Removal::Failed, "Access is denied."};
        log.push_back("putback " + path + " " + previous);
        if (!previous.empty()) {
            defaults[path] = previous;
        } else {
            defaults.erase(path);
            keys.erase(path);
        }
        return {};
    }
    Outcome WriteJournal(const std::string& site, const std::string& installDir,
                         const std::vector<UninstallAction>& left) override
    {
        std::string line = "journal " + site + " " + installDir + ":";
        for (const UninstallAction& action : left)
            line += " " + std::string(UninstallTokenName(action.kind)) + "=" + action.value;
        log.push_back(line);
        files.insert(kJournal);
        return {};
    }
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
    plan.installDir = R"(C:\V)";
    plan.uninstallerFile = R"(C:\V\uninst.exe)";
    plan.journalFile = kJournal;
    plan.journalFolders = {kJournalFolder, kMakerFolder};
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
        "delete C:\\V\\VantrelCfgManip.dll",
        "delete C:\\V\\Vantrel.exe",
        // The entry, and what it names, with its folder, right after it:
        // until they are gone the site's journal names them.
        "journal Vantrel C:\\V: delRegKey=" + kEntry,
        "delkey " + kEntry,
        "delete C:\\V\\uninst.exe",
        "rmdir C:\\V",
        "delete " + kJournal,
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
    // The entry stays, and so does the uninstaller it names.
    EXPECT_EQ(machine.files, (std::set<std::string>{R"(C:\V\VantrelCfgManip.dll)", R"(C:\V\uninst.exe)"}));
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

// What cannot go after the entry has gone (the uninstaller the entry named)
// stays named in the site's journal, so that the next installation of the
// site removes it first.
TEST(Uninstallation, WhatIsLeftAfterTheEntryStaysInTheJournal)
{
    FakeSystem machine = InstalledMachine();
    machine.undeletable.insert(R"(C:\V\uninst.exe)");
    const Outcome o = Uninstall(machine);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_FALSE(machine.keys.count(kEntry));
    EXPECT_EQ(machine.files, (std::set<std::string>{R"(C:\V\uninst.exe)", kJournal}));
}

// A plan without an entry (the rollback of a run that never wrote one)
// removes none, and nothing stands in for it.
TEST(Uninstallation, APlanWithoutAnEntryRemovesNone)
{
    FakeSystem machine = InstalledMachine();
    std::vector<UninstallAction> record = DefaultSiteRecord();
    record.pop_back();
    UninstallPlan plan = PlanUninstallation(record, "");
    plan.scope.site = "Vantrel";
    plan.scope.installDir = L"C:\\V";
    plan.scope.programsFolders = {L"C:\\Menu"};
    std::vector<std::string> lines;
    EXPECT_EQ(RunUninstallation(plan, machine, [&](const std::string& line) { lines.push_back(line); }),
              UninstallSucceeded);
    EXPECT_TRUE(machine.keys.count(kEntry));
    EXPECT_EQ(machine.log.back(), "rmdir C:\\V");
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
    EXPECT_TRUE(HasLine(o, R"(Refusing -unregSvc=C:\V\Vantrel.exe: the link C:\V is not followed)"));
    EXPECT_TRUE(HasLine(o, R"(Refusing -delMainFile=C:\V\Vantrel.exe: the link C:\V is not followed)"));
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

// The rollback of an installation that was cut off, from its journal.

// What a default site's run journals, in its order, up to the given number
// of changes.
RunJournal JournalOf(size_t changes)
{
    RunJournal journal;
    journal.site = "Vantrel";
    journal.installDir = R"(C:\V)";
    journal.changes = {{K::Directory, R"(C:\V)"},
                       {K::MainFile, R"(C:\V\Vantrel.exe)"},
                       {K::File, R"(C:\V\VantrelCfgManip.dll)"},
                       {K::File, R"(C:\V\uninst.exe)"},
                       {K::Directory, R"(C:\Menu\Corvane Vantrel)"},
                       {K::File, R"(C:\Menu\Corvane Vantrel\Vantrel Control Panel.lnk)"},
                       {K::PreviousFileAssociation, ".vrs:" + kProgId + ":"},
                       {K::RegistryKey, kProgIdKey},
                       {K::Service, R"(C:\V\Vantrel.exe)"},
                       {K::ComServer, R"(C:\V\VantrelCfgManip.dll)"},
                       {K::RegistryKey, kEntry}};
    journal.changes.resize(std::min(changes, journal.changes.size()));
    return journal;
}

void AddJournalFile(FakeSystem& machine)
{
    machine.files.insert(kJournal);
    machine.dirs[kJournalFolder] = {};
    machine.dirs[kMakerFolder] = {};
}

void WithJournal(UninstallPlan& plan)
{
    plan.journalFile = kJournal;
    plan.journalFolders = {kJournalFolder, kMakerFolder};
}

InstallationScope Scope()
{
    InstallationScope scope;
    scope.site = "Vantrel";
    scope.installDir = L"C:\\V";
    scope.programsFolders = {L"C:\\Menu"};
    return scope;
}

Outcome RollBack(FakeSystem& machine, const RunJournal& journal)
{
    Outcome outcome;
    UninstallPlan plan = PlanRollback(journal, kEntry);
    plan.scope = Scope();
    WithJournal(plan);
    outcome.result = RunUninstallation(plan, machine, [&](const std::string& line) { outcome.lines.push_back(line); });
    return outcome;
}

// A run cut off after each of its changes, and with each change journaled
// but never made: the rollback leaves what was there before the run, and
// nothing of the run or its journal.
TEST(Rollback, LeavesTheMachineAsBeforeTheRunWhereverItWasCutOff)
{
    const RunJournal whole = JournalOf(100);
    for (size_t made = 0; made <= whole.changes.size(); ++made) {
        for (const bool lastOneMade : {true, false}) {
            SCOPED_TRACE(std::to_string(made) + (lastOneMade ? " made" : " journaled only"));
            // Before the run there was nothing of the site, and the maker's
            // key; here is what the run had made by the cut.
            FakeSystem cut;
            cut.keys = {kMakerKey};
            const size_t done = lastOneMade ? made : (made == 0 ? 0 : made - 1);
            for (size_t i = 0; i < done; ++i) {
                const UninstallAction& change = whole.changes[i];
                if (change.kind == K::File || change.kind == K::MainFile)
                    cut.files.insert(change.value);
                if (change.kind == K::Directory)
                    cut.dirs[change.value] = {};
                if (change.kind == K::RegistryKey)
                    cut.keys.insert(change.value);
                if (change.kind == K::PreviousFileAssociation) {
                    cut.keys.insert(kExtKey);
                    cut.defaults[kExtKey] = kProgId;
                }
            }
            AddJournalFile(cut);
            const Outcome o = RollBack(cut, JournalOf(made));
            EXPECT_EQ(o.result, UninstallSucceeded);
            EXPECT_TRUE(cut.files.empty());
            EXPECT_TRUE(cut.dirs.empty());
            EXPECT_EQ(cut.keys, std::set<std::string>{kMakerKey});
            EXPECT_TRUE(cut.defaults.empty());
        }
    }
}

// The entry goes last, the uninstaller it names right before it; while
// anything cannot be undone, both stay, and so does the journal, for the next
// run.
TEST(Rollback, KeepsTheEntryItsUninstallerAndTheJournalWhileAnythingIsLeft)
{
    FakeSystem machine = InstalledMachine();
    AddJournalFile(machine);
    machine.undeletable.insert(R"(C:\V\Vantrel.exe)");
    Outcome o = RollBack(machine, JournalOf(100));
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(machine.keys.count(kEntry));
    EXPECT_TRUE(machine.files.count(R"(C:\V\uninst.exe)"));
    EXPECT_TRUE(machine.files.count(kJournal));
    EXPECT_TRUE(HasLine(o, "Keeping the journal of the interrupted installation: run the installer again once the "
                           "cause is gone"));

    machine.undeletable.clear();
    machine.log.clear();
    o = RollBack(machine, JournalOf(100));
    EXPECT_EQ(o.result, UninstallSucceeded);
    const std::vector<std::string> last(machine.log.end() - 6, machine.log.end());
    EXPECT_EQ(last, (std::vector<std::string>{"delkey " + kEntry, "delete C:\\V\\uninst.exe", "rmdir C:\\V",
                                               "delete " + kJournal, "rmdir " + kJournalFolder, "rmdir " + kMakerFolder}));
    EXPECT_EQ(machine.keys, std::set<std::string>{kMakerKey});
    EXPECT_TRUE(machine.dirs.empty());
}

// A removal cut off around its last moment leaves a journal naming only the
// entry: its rollback takes the uninstaller the entry names, and its folder,
// along.
TEST(Rollback, TheEntryTakesItsUninstallerAndItsFolderAlong)
{
    for (const bool entryLeft : {true, false}) {
        FakeSystem machine;
        machine.files = {R"(C:\V\uninst.exe)"};
        machine.dirs = {{R"(C:\V)", {}}};
        if (entryLeft)
            machine.keys.insert(kEntry);
        AddJournalFile(machine);
        RunJournal journal = JournalOf(0);
        journal.changes = {{K::RegistryKey, kEntry}};
        const Outcome o = RollBack(machine, journal);
        EXPECT_EQ(o.result, UninstallSucceeded) << entryLeft;
        EXPECT_TRUE(machine.keys.empty()) << entryLeft;
        EXPECT_TRUE(machine.files.empty()) << entryLeft;
        EXPECT_TRUE(machine.dirs.empty()) << entryLeft;
    }
}

// A run cut off before it wrote the site's entry leaves the entry of the
// release it was replacing alone: that release's removal comes next.
TEST(Rollback, LeavesAnEntryTheRunDidNotWrite)
{
    FakeSystem machine;
    machine.keys = {kEntry};
    machine.files = {R"(C:\V\Vantrel.exe)"};
    machine.dirs = {{R"(C:\V)", {R"(uninst.exe)"}}};
    AddJournalFile(machine);
    const Outcome o = RollBack(machine, JournalOf(2));
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_TRUE(machine.keys.count(kEntry));
    EXPECT_FALSE(machine.files.count(R"(C:\V\Vantrel.exe)"));
    EXPECT_FALSE(machine.files.count(kJournal));
}

// The association the run replaced is put back while the extension names
// the run's ProgID, and left alone once another program has taken it.
TEST(Rollback, PutsBackTheAssociationTheRunReplaced)
{
    const struct {
        const char* label;
        std::string previous;  // what .vrs named before the run
        std::string now;       // what it names at the cut
        bool keyLeft;
        std::string expected;
    } cases[] = {
        {"another program's, replaced", "OtherEditor.Document", kProgId, true, "OtherEditor.Document"},
        {"none before", "", kProgId, false, ""},
        {"taken since by another", "", "ThirdEditor.Document", true, "ThirdEditor.Document"},
        {"never written", "OtherEditor.Document", "OtherEditor.Document", true, "OtherEditor.Document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSystem machine;
        machine.keys = {kExtKey, kProgIdKey};
        machine.defaults[kExtKey] = c.now;
        RunJournal journal = JournalOf(0);
        journal.changes = {{K::PreviousFileAssociation, ".vrs:" + kProgId + ":" + c.previous},
                           {K::RegistryKey, kProgIdKey}};
        const Outcome o = RollBack(machine, journal);
        EXPECT_EQ(o.result, UninstallSucceeded);
        EXPECT_EQ(machine.keys.count(kExtKey) != 0, c.keyLeft);
        if (c.keyLeft)
            EXPECT_EQ(machine.defaults[kExtKey], c.expected);
        EXPECT_FALSE(machine.keys.count(kProgIdKey));
    }
}

// A journal that an installation of the site cannot have written is held
// to the same rules as an altered record: nothing outside is touched, the
// rollback fails and the journal stays.
TEST(Rollback, RefusesWhatNoInstallationOfTheSiteMakes)
{
    FakeSystem machine;
    machine.files = {R"(C:\Windows\win.ini)", R"(C:\V\Vantrel.exe)"};
    machine.keys = {R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.txt)"};
    machine.defaults[R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.txt)"] = "txtfile";
    AddJournalFile(machine);
    RunJournal journal = JournalOf(2);
    journal.changes.push_back({K::File, R"(C:\Windows\win.ini)"});
    journal.changes.push_back({K::PreviousFileAssociation, ".txt:txtfile:Corvane.Vantrel.4.10.Settings"});
    const Outcome o = RollBack(machine, journal);
    EXPECT_EQ(o.result, UninstallPartlyFailed);
    EXPECT_TRUE(HasLine(o, R"(Refusing -delFile=C:\Windows\win.ini: outside the installation's folders)"));
    EXPECT_TRUE(machine.files.count(R"(C:\Windows\win.ini)"));
    EXPECT_EQ(machine.defaults[R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.txt)"], "txtfile");
    EXPECT_TRUE(machine.files.count(kJournal));
    EXPECT_FALSE(machine.files.count(R"(C:\V\Vantrel.exe)"));
}

// A run that committed and could not remove its journal: nothing of it is
// undone, and the journal goes.
TEST(Rollback, UndoesNothingOfARunThatCommitted)
{
    FakeSystem machine = InstalledMachine();
    AddJournalFile(machine);
    RunJournal journal = JournalOf(100);
    journal.committed = true;
    const Outcome o = RollBack(machine, journal);
    EXPECT_EQ(o.result, UninstallSucceeded);
    EXPECT_EQ(machine.log, (std::vector<std::string>{"delete " + kJournal, "rmdir " + kJournalFolder,
                                                      "rmdir " + kMakerFolder}));
}

// A removal while a cut-off run of the site left its journal: the run's own
// changes go first, then what the entry records; the journal goes before
// the entry, and the entry last.
TEST(Rollback, ARemovalRollsBackAnInterruptedRunFirst)
{
    FakeSystem machine = InstalledMachine();
    AddJournalFile(machine);
    // The run was replacing the site into another folder when it was cut off.
    RunJournal journal = JournalOf(0);
    journal.installDir = R"(C:\W)";
    journal.changes = {{K::Directory, R"(C:\W)"}, {K::File, R"(C:\W\readme.txt)"}, {K::MainFile, R"(C:\V\Vantrel.exe)"}};
    machine.dirs[R"(C:\W)"] = {};
    machine.files.insert(R"(C:\W\readme.txt)");

    Outcome o;
    UninstallPlan plan = PlanUninstallation(DefaultSiteRecord(), kEntry);
    plan.scope = Scope();
    plan.installDir = R"(C:\V)";
    plan.uninstallerFile = R"(C:\V\uninst.exe)";
    AddInterruptedRun(plan, journal);
    plan.interruptedScope = Scope();
    plan.interruptedScope.installDir = L"C:\\W";
    WithJournal(plan);
    o.result = RunUninstallation(plan, machine, [&](const std::string& line) { o.lines.push_back(line); });

    EXPECT_EQ(o.result, UninstallSucceeded);
    ASSERT_GE(machine.log.size(), 2u);
    EXPECT_EQ(machine.log[0], "delete C:\\W\\readme.txt");
    EXPECT_EQ(machine.log[1], "rmdir C:\\W");
    // What the record removes anyway is removed once.
    EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), "delete C:\\V\\Vantrel.exe"), 1);
    const std::vector<std::string> last(machine.log.end() - 7, machine.log.end());
    EXPECT_EQ(last, (std::vector<std::string>{"journal Vantrel C:\\V: delRegKey=" + kEntry,
                                               "delkey " + kEntry, "delete C:\\V\\uninst.exe", "rmdir C:\\V",
                                               "delete " + kJournal, "rmdir " + kJournalFolder,
                                               "rmdir " + kMakerFolder}));
    EXPECT_EQ(machine.keys, std::set<std::string>{kMakerKey});
    EXPECT_TRUE(machine.files.empty());
}

}  // namespace
