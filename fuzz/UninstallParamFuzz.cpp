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
//   string was altered; a refused action makes the result a failure.
#include "context/UninstallRecord.h"
#include "uninstaller/Uninstallation.h"
#include "RiRavLib/Path.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kEntry = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel";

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

// What a change may touch, told from its text alone.
bool WithinInstallation(const std::string& change)
{
    const size_t blank = change.find(' ');
    const std::string what = change.substr(0, blank);
    const std::string path = Upper(change.substr(blank + 1));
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
    plan.scope.installDir = "C:\\Program Files\\Vantrel";
    plan.scope.programsFolders = {"C:\\Menu"};
    plan.scope.adminToolsFolder = "C:\\Tools";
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
        FUZZ_CHECK(WithinInstallation(change));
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
