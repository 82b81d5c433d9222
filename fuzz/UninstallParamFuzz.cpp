// The uninstaller's reading of "UninstallParam" and its plan. The first byte
// chooses the site's entry key and which removals fail, the second what the
// machine looks like; the rest is the string as the registry gave it.
//   Reading: what was read, written again as the installer writes it, reads
//   back the same.
//   Plan: every recorded action runs, newest first, except those the plan
//   takes out (the site's own entry, the association's extension key, the
//   shared-resources notes); the entry is removed last, and only when
//   nothing failed.
//   Scope: nothing is changed outside the installation (its folder, its
//   Start-menu folder and shortcut, its own registry keys), however the
//   string and "InstallDir" were altered and whichever short names they
//   use; nothing is changed through a link; a refused action makes the
//   result a failure.
#include "context/UninstallRecord.h"
#include "uninstaller/Uninstallation.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kEntry = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel";

// What the machine's second byte makes of it besides: short spellings that
// name other folders, links in the install folder, and an "InstallDir"
// altered to name a folder that no installation of the site can have (the
// Windows folder; with short names, another site's folder).
const std::uint8_t kShortNames = 16;
const std::uint8_t kLinkInside = 4;
const std::uint8_t kLinkedInstallFolder = 8;
const std::uint8_t kAlteredInstallDir = 32;

// The long form of a path on a machine with short names.
std::string Expanded(const std::string& path, std::uint8_t machine)
{
    if (!(machine & kShortNames))
        return path;
    for (const auto& name : {std::make_pair(std::string("C:\\PROGRA~1"), std::string("C:\\Program Files")),
                             std::make_pair(std::string("C:\\VANT~1"), std::string("C:\\Windows"))}) {
        if (StartsWithIgnoreCase(path + "\\", name.first + "\\"))
            return name.second + path.substr(name.first.size());
    }
    return path;
}

std::vector<std::string> Links(std::uint8_t machine)
{
    std::vector<std::string> links;
    if (machine & kLinkInside)
        links.push_back("C:\\PROGRAM FILES\\VANTREL\\LOGS");
    if (machine & kLinkedInstallFolder)
        links.push_back("C:\\PROGRAM FILES\\VANTREL");
    return links;
}

std::string Upper(std::string text);

// A machine on which everything exists; the n-th change fails when the
// fuzzer says so. Every change is logged.
class FakeSystem : public UninstallSystem {
public:
    std::uint8_t failures = 0;
    std::vector<std::string> log;

    Outcome RemoveFile(const std::string& path) override { return Change("file " + path); }
    Outcome RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries) override
    {
        if (machine & 1) {
            entries.push_back("foreign.txt");
            return {Removal::Removed, ""};
        }
        return Change("dir " + path);
    }
    Outcome DeleteRegistryKey(const std::string& path) override { return Change("key " + path); }
    bool ReadDefaultValue(const std::string&, std::string& value) override
    {
        value = defaultValue;
        return true;
    }
    bool FileExists(const std::string&) override { return !(machine & 2); }
    Outcome UnregisterService(const std::string& executable) override { return Change("svc " + executable); }
    Outcome UnregisterComServer(const std::string& dll) override { return Change("svr " + dll); }
    std::wstring NamedPath(const std::string& path) override { return WideFromAnsi(Expanded(path, machine)); }
    bool IsLink(const std::wstring& namedPath) override
    {
        for (const std::string& link : Links(machine)) {
            if (Upper(AnsiFromWide(namedPath)) == link)
                return true;
        }
        return false;
    }
    Outcome PutBackDefaultValue(const std::string& path, const std::string&) override { return Change("key " + path); }
    Outcome WriteJournal(const std::string&, const std::string&, const std::vector<UninstallAction>&) override
    {
        return Change("journal");
    }

    std::string defaultValue;
    std::uint8_t machine = 0;

private:
    Outcome Change(const std::string& what)
    {
        log.push_back(what);
        const bool fails = (failures >> (log.size() % 8)) & 1;
        if (fails)
            return {Removal::Failed, "Access is denied."};
        // Files in use go at the next start, or once the caller has ended.
        if ((machine & 64) && log.size() % 3 == 0)
            return {Removal::AtReboot, ""};
        if ((machine & 128) && log.size() % 3 == 1)
            return {Removal::Deferred, ""};
        return {Removal::Removed, ""};
    }
};

std::string Written(const std::vector<UninstallAction>& actions)
{
    std::string param;
    for (const UninstallAction& a : actions)
        param += UninstallToken(a.kind, a.value);
    return param;
}

bool TakenOut(const UninstallAction& a, const std::vector<UninstallAction>& recorded, const std::string& entry)
{
    if (a.kind == UninstallActionKind::ShareResources)
        return true;
    if (a.kind != UninstallActionKind::RegistryKey)
        return false;
    if (EqualsIgnoreCase(a.value, entry))
        return true;
    for (const UninstallAction& r : recorded) {
        const size_t colon = r.value.find(':');
        if (r.kind == UninstallActionKind::FileAssociation && colon != std::string::npos && colon != 0 &&
            EqualsIgnoreCase(a.value, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\" + r.value.substr(0, colon)))
            return true;
    }
    return false;
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == '/')
            c = '\\';
    }
    return text;
}

// base itself or below it, at a folder boundary.
bool Under(const std::string& text, const std::string& base, bool orSame)
{
    return (orSame && text == base) || text.compare(0, base.size() + 1, base + "\\") == 0;
}

// What a change may touch, told from its text and the machine's names.
bool WithinInstallation(const std::string& change, std::uint8_t machine)
{
    const size_t blank = change.find(' ');
    const std::string what = change.substr(0, blank);
    const std::string path = Upper(Expanded(change.substr(blank + 1), machine));
    for (const std::string& link : Links(machine)) {
        // A file that is a link may go itself; nothing may go behind one.
        if (what != "key" && Under(path, link, what != "file"))
            return false;
    }
    if ((path + "\\").find("\\..\\") != std::string::npos || (path + "\\").find("\\.\\") != std::string::npos)
        return false;
    const std::string progIds = "HKEY_LOCAL_MACHINE\\SOFTWARE\\CLASSES\\CORVANE.VANTREL.";
    if (what == "key")
        return path == Upper(kEntry) ||
               path == "HKEY_LOCAL_MACHINE\\SOFTWARE\\CLASSES\\.VRS" ||
               path.compare(0, progIds.size(), progIds) == 0;
    return Under(path, "C:\\PROGRAM FILES\\VANTREL", what == "dir") ||
           (what != "svc" && what != "svr" && Under(path, "C:\\MENU\\CORVANE VANTREL", what == "dir")) ||
           (what == "file" && path == "C:\\TOOLS\\VANTREL CONTROL PANEL.LNK");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string param(reinterpret_cast<const char*>(data + 2), size - 2);
    const UninstallParamReading reading = ReadUninstallParam(param);

    // Values holding a quote cannot have been written by the installer.
    bool writable = true;
    for (const UninstallAction& a : reading.actions)
        writable = writable && a.value.find('"') == std::string::npos;
    if (writable) {
        const std::string written = Written(reading.actions);
        FUZZ_CHECK(ReadUninstallParam(written).actions == reading.actions);
    }

    // The entry key: the fixed one, or the first key the string names.
    std::string entry = kEntry;
    if (data[0] & 1)
        for (const UninstallAction& a : reading.actions)
            if (a.kind == UninstallActionKind::RegistryKey) {
                entry = a.value;
                break;
            }
    UninstallPlan plan = PlanUninstallation(reading.actions, entry);
    plan.scope.site = "Vantrel";
    plan.scope.installDir = !(data[1] & kAlteredInstallDir) ? L"C:\\Program Files\\Vantrel"
                            : (data[1] & kShortNames)        ? L"C:\\Program Files\\Vantrel-Two"
                                                             : L"C:\\Windows";
    plan.scope.programsFolders = {L"C:\\Menu"};
    plan.scope.adminToolsFolder = L"C:\\Tools";
    plan.scope.windowsFolder = L"C:\\Windows";
    plan.scope.programFilesFolders = {L"C:\\Program Files"};
    plan.scope.profilesFolder = L"C:\\Users";
    FUZZ_CHECK(plan.entryKey == entry);

    // Newest first, nothing lost but what is taken out.
    std::vector<UninstallAction> expected;
    for (auto it = reading.actions.rbegin(); it != reading.actions.rend(); ++it)
        if (!TakenOut(*it, reading.actions, entry))
            expected.push_back(*it);
    FUZZ_CHECK(plan.actions == expected);
    for (const UninstallAction& a : plan.actions)
        FUZZ_CHECK(!(a.kind == UninstallActionKind::RegistryKey && EqualsIgnoreCase(a.value, entry)));

    FakeSystem system;
    system.failures = static_cast<std::uint8_t>(data[0] >> 1);
    system.defaultValue = (data[0] & 2) ? "Corvane.Vantrel.4.10.Settings" : "Other.Program";
    system.machine = data[1];
    std::vector<std::string> lines;
    const int result = RunUninstallation(plan, system, [&](const std::string& line) { lines.push_back(line); });
    FUZZ_CHECK(result == UninstallSucceeded || result == UninstallPartlyFailed);
    bool failed = false;
    for (const std::string& line : lines)
        failed = failed || line.find(" failed: ") != std::string::npos || line.compare(0, 9, "Refusing ") == 0;
    for (const std::string& change : system.log)
        FUZZ_CHECK(WithinInstallation(change, system.machine));
    // Where the entry's removal is, among the changes (an association may
    // have removed a key of the same name before).
    size_t entryAt = system.log.size();
    for (size_t i = 0; i < system.log.size(); ++i)
        if (system.log[i] == "key " + entry)
            entryAt = i;
    if (result == UninstallSucceeded) {
        // The entry goes last, and nothing after it; a plan without one
        // removes none.
        if (entry.empty())
            FUZZ_CHECK(entryAt == system.log.size());
        else
            FUZZ_CHECK(entryAt + 1 == system.log.size());
    } else {
        FUZZ_CHECK(failed);
    }
    return 0;
}
