/*
 * Builds and carries out the undo of an installation. PlanUninstallation, PlanRollback and
 * AddInterruptedRun fill an UninstallPlan by reversing recorded actions and dropping those handled
 * elsewhere. RunUninstallation then drives one Run over the interrupted actions and the plan's
 * actions and sets aside the uninstaller and its folder. It removes the entry only while nothing
 * has failed, and the site's journal only at the very end. Run's failure flag is sticky across all
 * of these calls, and RunUninstallation checks it between phases to decide what may still go.
 */
#include "uninstaller/Uninstallation.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "context/ProductNames.h"

#include <algorithm>

namespace {

// The extension is appended directly, so ".abc" gives the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.abc; Reversed matches recorded registry keys against
// exactly this spelling, ignoring case.
const char* const kClassesKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";

// ".vrs:Corvane.Vantrel.4.10.Settings" -> extension and ProgID.
bool SplitAssociation(const std::string& value, std::string& extension, std::string& progId)
{
    // Splits at the first colon only, so the ProgID part may hold further colons;
    // PutBackAssociation relies on this. An empty extension (colon first) is rejected, but an
    // empty ProgID is not.
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    extension = value.substr(0, colon);
    progId = value.substr(colon + 1);
    return true;
}

// Carries out one action at a time against the UninstallSystem, reporting each as a line.
// m_failed, once set by a refusal or a Failed outcome, stays set for the life of the Run.
class Run {
public:
    Run(UninstallSystem& system, const std::function<void(const std::string&)>& report)
        : m_system(system), m_report(report) {}

    bool failed() const { return m_failed; }

    void Do(const UninstallAction& action, const InstallationScope& scope)
    {
        // Only kinds that NamesPath selects get their path resolved by the machine; the others
        // reach JudgeAction with an empty named path.
        const std::wstring named = NamesPath(action.kind) ? m_system.NamedPath(action.value) : std::wstring();
        const ScopeVerdict verdict = JudgeAction(action, named, scope);
        if (!verdict.refusal.empty()) {
            Refuse(action, verdict.refusal);
            return;
        }
        // Every folder the verdict lists is checked before anything is touched; one link refuses
        // the whole action.
        for (const std::wstring& folder : verdict.mustNotBeLinks) {
            if (m_system.IsLink(folder)) {
                Refuse(action, "the link " + AnsiFromWide(folder) + " is not followed");
                return;
            }
        }
        switch (action.kind) {
        case UninstallActionKind::File:
        case UninstallActionKind::MainFile:
            DeleteFile(action.value);
            break;
        case UninstallActionKind::Directory:
            RemoveDirectory(action.value);
            break;
        case UninstallActionKind::RegistryKey:
            DeleteKey(action.value);
            break;
        case UninstallActionKind::FileAssociation:
            RemoveAssociation(action.value);
            break;
        case UninstallActionKind::Service:
            Unregister("service", action.value, &UninstallSystem::UnregisterService);
            break;
        case UninstallActionKind::ComServer:
            Unregister("server", action.value, &UninstallSystem::UnregisterComServer);
            break;
        case UninstallActionKind::PreviousFileAssociation:
            PutBackAssociation(action.value);
            break;
        case UninstallActionKind::ShareResources:
            break;  // taken out by the plan
        }
    }

    // Quiet: the uninstaller's own bookkeeping, not the installation's.
    void RemoveJournal(const std::string& file, const std::vector<std::string>& folders)
    {
        // Without a journal file the folders are not tried either.
        if (file.empty())
            return;
        Judge(m_system.RemoveFile(file), "Removing the journal " + file);
        for (const std::string& folder : folders) {
            std::vector<std::string> entries;
            // The outcome and the entries are ignored: a folder that is not empty or cannot go is
            // left without a line or a failure.
            m_system.RemoveEmptyDirectory(folder, entries);
        }
    }

    // Removed and Missing add no line, since the caller has already reported the action. AtReboot
    // and Deferred are reported but are not failures. Only Failed sets m_failed, which keeps the
    // entry.
    void Judge(const UninstallSystem::Outcome& outcome, const std::string& action)
    {
        switch (outcome.removal) {
        case UninstallSystem::Removal::Removed:
        case UninstallSystem::Removal::Missing:
            return;
        case UninstallSystem::Removal::AtReboot:
            m_report(action + ": in use, scheduled for deletion on reboot");
            return;
        case UninstallSystem::Removal::Deferred:
            m_report(action + ": once the uninstaller that started this one has ended");
            return;
        case UninstallSystem::Removal::Failed:
            m_report(action + " failed: " + outcome.reason);
            m_failed = true;
            return;
        }
    }

    void DeleteKey(const std::string& path)
    {
        m_report("Removing registry key " + path);
        Judge(m_system.DeleteRegistryKey(path), "Removing registry key " + path);
    }

private:
    // The line reads like the recorded token, e.g. "Refusing -delFile=C:\x.txt: <reason>".
    void Refuse(const UninstallAction& action, const std::string& reason)
    {
        m_report(std::string("Refusing -") + UninstallTokenName(action.kind) + "=" + action.value + ": " + reason);
        m_failed = true;
    }

    void DeleteFile(const std::string& path)
    {
        m_report("Removing " + path);
        Judge(m_system.RemoveFile(path), "Removing " + path);
    }

    void RemoveDirectory(const std::string& path)
    {
        std::vector<std::string> entries;
        // A non-empty directory is kept with a line naming its entries and is not counted as a
        // failure. For entries {"a.txt", "b"} the list reads "a.txt, b".
        UninstallSystem::Outcome outcome = m_system.RemoveEmptyDirectory(path, entries);
        if (!entries.empty()) {
            std::string list;
            for (const std::string& entry : entries)
                list += (list.empty() ? "" : ", ") + entry;
            m_report("Keeping " + path + ": it holds what the installation did not put there: " + list);
            return;
        }
        m_report("Removing directory " + path);
        Judge(outcome, "Removing directory " + path);
    }

    void RemoveAssociation(const std::string& value)
    {
        std::string extension, progId;
        if (!SplitAssociation(value, extension, progId)) {
            m_report("Unknown file association '" + value + "' left alone");
            return;
        }
        const std::string key = kClassesKey + extension;
        std::string current;
        // A key without a readable default value counts as already gone.
        if (!m_system.ReadDefaultValue(key, current)) {
            m_report("File association for extension '" + extension + "' already removed");
            return;
        }
        // A different ProgID means another program has taken the extension: it is reported and
        // left, and it does not count as a failure.
        if (!EqualsIgnoreCase(current, progId)) {
            m_report("File association for extension '" + extension + "' left alone: it now belongs to " + current);
            return;
        }
        m_report("Removing file association for extension '" + extension + "'");
        Judge(m_system.DeleteRegistryKey(key), "Removing file association for extension '" + extension + "'");
    }

    // The journal's undo of an association: what the extension named before
    // the run, put back while the extension still names the run's ProgID.
    void PutBackAssociation(const std::string& value)
    {
        std::string extension, rest;
        // The value is "<ext>:<ProgID>:<previous>", so the second colon is searched in what
        // follows the first. For ".abc:App.Settings:txtfile" this gives ".abc", "App.Settings" and
        // "txtfile"; an empty ProgID (colon at 0) is rejected.
        const size_t colon = SplitAssociation(value, extension, rest) ? rest.find(':') : std::string::npos;
        if (colon == std::string::npos || colon == 0) {
            m_report("Unknown file association '" + value + "' left alone");
            return;
        }
        const std::string progId = rest.substr(0, colon);
        // An empty previous means the extension named nothing before the run; PutBackDefaultValue
        // then deletes the value, and the key when it is left empty.
        const std::string previous = rest.substr(colon + 1);
        const std::string key = kClassesKey + extension;
        std::string current;
        // Leaves no line and no failure.
        if (!m_system.ReadDefaultValue(key, current) || !EqualsIgnoreCase(current, progId))
            return;  // the run never got to write it, or another program has it now
        const std::string action = previous.empty() ? "Removing file association for extension '" + extension + "'"
                                                    : "Putting back file association for extension '" + extension +
                                                          "' with " + previous;
        m_report(action);
        Judge(m_system.PutBackDefaultValue(key, previous), action);
    }

    // The member pointer lets services and COM servers share the file check and the report lines.
    void Unregister(const char* what, const std::string& path,
                    UninstallSystem::Outcome (UninstallSystem::*unregister)(const std::string&))
    {
        // A second run after a partial failure may find the file gone with
        // its registration: there is nothing left to run.
        if (!m_system.FileExists(path)) {
            m_report(std::string("Unregistering ") + what + " " + path + " skipped: the file is gone");
            return;
        }
        m_report(std::string("Unregistering ") + what + " " + path);
        Judge((m_system.*unregister)(path), std::string("Unregistering ") + what + " " + path);
    }

    UninstallSystem& m_system;
    // Held by reference: the caller's function must outlive the Run.
    const std::function<void(const std::string&)>& m_report;
    bool m_failed = false;
};

// The actions in the reverse of the recorded order, without what others take
// care of: the shared-resources note, the entry (removed last), the
// association's extension key (the association's to judge).
std::vector<UninstallAction> Reversed(const std::vector<UninstallAction>& recorded, const std::string& entryKey)
{
    // The association keys are gathered before the reverse pass, so a recorded key for the same
    // extension is dropped wherever it appears in the list.
    std::vector<std::string> associationKeys;
    for (const UninstallAction& action : recorded) {
        std::string extension, progId;
        if (action.kind == UninstallActionKind::FileAssociation && SplitAssociation(action.value, extension, progId))
            associationKeys.push_back(kClassesKey + extension);
    }
    std::vector<UninstallAction> actions;
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
        // What the default site shares with the maker's other products
        // lives under the maker's key, which stays.
        if (it->kind == UninstallActionKind::ShareResources)
            continue;
        if (it->kind == UninstallActionKind::RegistryKey) {
            // The entry is dropped here because RunUninstallation removes it separately, last.
            if (EqualsIgnoreCase(it->value, entryKey))
                continue;
            // The extension key is the association's to judge.
            if (std::any_of(associationKeys.begin(), associationKeys.end(),
                            [&](const std::string& key) { return EqualsIgnoreCase(it->value, key); }))
                continue;
        }
        actions.push_back(*it);
    }
    return actions;
}

bool SameAction(const UninstallAction& a, const UninstallAction& b)
{
    const auto removesFile = [](UninstallActionKind kind) {
        return kind == UninstallActionKind::File || kind == UninstallActionKind::MainFile;
    };
    // File and MainFile count as one kind, so a journal's plain File entry for the uninstaller
    // matches a recorded MainFile for the same path, ignoring case.
    return (a.kind == b.kind || (removesFile(a.kind) && removesFile(b.kind))) && EqualsIgnoreCase(a.value, b.value);
}

bool Contains(const std::vector<UninstallAction>& actions, const UninstallAction& action)
{
    return std::any_of(actions.begin(), actions.end(), [&](const UninstallAction& a) { return SameAction(a, action); });
}

bool Journaled(const RunJournal& journal, const UninstallAction& action)
{
    return Contains(journal.changes, action);
}

// The uninstaller the entry names, or the folder holding it: held back until
// everything else is gone.
bool HeldBack(const UninstallPlan& plan, const UninstallAction& action)
{
    // Without an uninstaller file nothing is held back.
    if (plan.uninstallerFile.empty())
        return false;
    if (action.kind == UninstallActionKind::File || action.kind == UninstallActionKind::MainFile)
        return EqualsIgnoreCase(action.value, plan.uninstallerFile);
    if (action.kind == UninstallActionKind::Directory)
        return EqualsIgnoreCase(WithoutTrailingBackslashes(action.value),
                                SplitAtLastComponent(plan.uninstallerFile).head);
    return false;
}

}  // namespace

// The scope, uninstallerFile and journal fields keep their defaults for the caller to fill; with
// an empty scope every path-naming action would be refused.
UninstallPlan PlanUninstallation(const std::vector<UninstallAction>& recorded, const std::string& entryKey)
{
    UninstallPlan plan;
    plan.actions = Reversed(recorded, entryKey);
    plan.entryKey = entryKey;
    return plan;
}

UninstallPlan PlanRollback(const RunJournal& journal, const std::string& entryKey)
{
    UninstallPlan plan;
    plan.keptLine = "Keeping the journal of the interrupted installation: run the installer again once the cause is gone";
    // The journal being undone already names the entry, so no journal is written before the entry
    // goes.
    plan.remainderJournaled = true;
    plan.installDir = journal.installDir;
    // A committed run leaves a plan with no actions and no entry: running it reports nothing and
    // succeeds.
    if (journal.committed)
        return plan;
    plan.actions = Reversed(journal.changes, entryKey);
    // The run had begun to write the entry, or a removal had begun to delete
    // it: it goes last, as in a removal, and the uninstaller it names and
    // that uninstaller's folder (when empty) right after it, also where the
    // journal does not name them.
    if (Journaled(journal, {UninstallActionKind::RegistryKey, entryKey})) {
        plan.entryKey = entryKey;
        plan.uninstallerFile = JoinPath(journal.installDir, kUninstallerName);
        for (const UninstallAction& held : {UninstallAction{UninstallActionKind::File, plan.uninstallerFile},
                                            UninstallAction{UninstallActionKind::Directory, journal.installDir}}) {
            // Added only when absent (by SameAction), so they are never doubled. HeldBack moves
            // them after the entry in any case.
            if (!Contains(plan.actions, held))
                plan.actions.push_back(held);
        }
    }
    return plan;
}

void AddInterruptedRun(UninstallPlan& plan, const RunJournal& journal)
{
    if (journal.committed)
        return;
    // Reversing with the removal's own entryKey drops the entry and association keys. Contains
    // then leaves out what the removal undoes anyway, so nothing runs twice.
    for (const UninstallAction& action : Reversed(journal.changes, plan.entryKey)) {
        if (!Contains(plan.actions, action))
            plan.interruptedActions.push_back(action);
    }
}

int RunUninstallation(const UninstallPlan& plan, UninstallSystem& system,
                      const std::function<void(const std::string& line)>& report)
{
    Run run(system, report);
    // The pointers address elements of the plan's vectors, which stay put because the plan is
    // const for the whole call.
    std::vector<std::pair<const UninstallAction*, const InstallationScope*>> heldBack;
    const auto runAll = [&](const std::vector<UninstallAction>& actions, const InstallationScope& scope) {
        for (const UninstallAction& action : actions) {
            if (HeldBack(plan, action))
                heldBack.push_back({&action, &scope});
            else
                run.Do(action, scope);
        }
    };
    // The interrupted run's undo comes first, judged against its own scope.
    runAll(plan.interruptedActions, plan.interruptedScope);
    runAll(plan.actions, plan.scope);
    // While the entry stays, so does everything a second run needs.
    if (run.failed()) {
        report(plan.keptLine);
        return UninstallPartlyFailed;
    }
    if (!plan.entryKey.empty()) {
        // The entry and the uninstaller it names cannot go at one moment: the
        // entry goes first, so that it never names a missing program, and
        // the site's journal says so ahead, unless it says so already: a
        // rollback of the entry takes the uninstaller and its folder along.
        if (!plan.remainderJournaled && !heldBack.empty())
            run.Judge(system.WriteJournal(plan.scope.site, plan.installDir,
                                          {{UninstallActionKind::RegistryKey, plan.entryKey}}),
                      "Writing the journal of what is left");
        if (run.failed()) {
            report(plan.keptLine);
            return UninstallPartlyFailed;
        }
        // Goes through Do like any other action, so the entry key is judged against the scope too.
        run.Do({UninstallActionKind::RegistryKey, plan.entryKey}, plan.scope);
    }
    // Held-back actions run in the order they were met: the file before its folder in the reversed
    // order.
    for (const auto& held : heldBack)
        run.Do(*held.first, *held.second);
    // The journal stays when anything failed; a failure removing it still makes the result
    // UninstallPartlyFailed.
    if (!run.failed())
        run.RemoveJournal(plan.journalFile, plan.journalFolders);
    return run.failed() ? UninstallPartlyFailed : UninstallSucceeded;
}
