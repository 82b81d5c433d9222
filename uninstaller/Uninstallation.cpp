#include "uninstaller/Uninstallation.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"

#include <algorithm>

namespace {

const char* const kClassesKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";

// ".vrs:Corvane.Vantrel.4.10.Settings" -> extension and ProgID.
bool SplitAssociation(const std::string& value, std::string& extension, std::string& progId)
{
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    extension = value.substr(0, colon);
    progId = value.substr(colon + 1);
    return true;
}

class Run {
public:
    Run(UninstallSystem& system, const InstallationScope& scope, const std::function<void(const std::string&)>& report)
        : m_system(system), m_scope(scope), m_report(report) {}

    bool failed() const { return m_failed; }

    void Do(const UninstallAction& action)
    {
        const std::wstring named = NamesPath(action.kind) ? m_system.NamedPath(action.value) : std::wstring();
        const ScopeVerdict verdict = JudgeAction(action, named, m_scope);
        if (!verdict.refusal.empty()) {
            Refuse(action, verdict.refusal);
            return;
        }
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
        case UninstallActionKind::ShareResources:
            break;  // taken out by the plan
        }
    }

    void DeleteKey(const std::string& path)
    {
        m_report("Removing registry key " + path);
        Judge(m_system.DeleteRegistryKey(path), "Removing registry key " + path);
    }

private:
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
        if (!m_system.ReadDefaultValue(key, current)) {
            m_report("File association for extension '" + extension + "' already removed");
            return;
        }
        if (!EqualsIgnoreCase(current, progId)) {
            m_report("File association for extension '" + extension + "' left alone: it now belongs to " + current);
            return;
        }
        m_report("Removing file association for extension '" + extension + "'");
        Judge(m_system.DeleteRegistryKey(key), "Removing file association for extension '" + extension + "'");
    }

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

    UninstallSystem& m_system;
    const InstallationScope& m_scope;
    const std::function<void(const std::string&)>& m_report;
    bool m_failed = false;
};

}  // namespace

UninstallPlan PlanUninstallation(const std::vector<UninstallAction>& recorded, const std::string& entryKey)
{
    UninstallPlan plan;
    std::vector<std::string> associationKeys;
    for (const UninstallAction& action : recorded) {
        std::string extension, progId;
        if (action.kind == UninstallActionKind::FileAssociation && SplitAssociation(action.value, extension, progId))
            associationKeys.push_back(kClassesKey + extension);
    }
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
        // What the default site shares with the maker's other products
        // lives under the maker's key, which stays.
        if (it->kind == UninstallActionKind::ShareResources)
            continue;
        if (it->kind == UninstallActionKind::RegistryKey) {
            if (EqualsIgnoreCase(it->value, entryKey))
                continue;
            // The extension key is the association's to judge.
            if (std::any_of(associationKeys.begin(), associationKeys.end(),
                            [&](const std::string& key) { return EqualsIgnoreCase(it->value, key); }))
                continue;
        }
        plan.actions.push_back(*it);
    }
    plan.entryKey = entryKey;
    return plan;
}

int RunUninstallation(const UninstallPlan& plan, UninstallSystem& system,
                      const std::function<void(const std::string& line)>& report)
{
    Run run(system, plan.scope, report);
    for (const UninstallAction& action : plan.actions)
        run.Do(action);
    if (run.failed()) {
        report("Keeping the uninstallation information: run the uninstaller again once the cause is gone");
        return UninstallPartlyFailed;
    }
    run.Do({UninstallActionKind::RegistryKey, plan.entryKey});
    return run.failed() ? UninstallPartlyFailed : UninstallSucceeded;
}
