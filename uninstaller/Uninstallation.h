// What undoing an installation means, apart from how the machine is reached:
// the order of the actions, what counts as removed, what is kept, and the
// result code.
//
// The actions run in the reverse of the order the installation recorded, so
// that a service or COM server is unregistered while its file is still there
// and a directory comes after its files. Some actions are held back: the
// site's own Uninstall entry goes last and only when nothing failed, so that a
// failed uninstallation can be run again, and with it the uninstaller that
// the entry names and the folder holding it, which go right after the entry
// (the site's journal names them meanwhile); and the settings-file association is taken away only while the
// extension still names the installation's ProgID, since another program may
// have taken the extension since.
//
// The same rules roll back what an installation cut off part-way had done,
// from its journal (transaction/Journal.h): on its own, when the installer
// starts for the site again (PlanRollback), or first, when the site is
// removed while such a journal is left (AddInterruptedRun). The journal
// itself goes once all else is gone, before the entry.
//
// The maker's key (HKEY_LOCAL_MACHINE\SOFTWARE\Corvane) is never touched:
// every installation makes sure of it and of its access list, the maker's
// other products keep their keys under it, and an installer replacing a
// site runs the old site's uninstaller right after it has set the key up.
#pragma once

#include "context/ExitCodes.h"
#include "context/UninstallRecord.h"
#include "transaction/Journal.h"
#include "uninstaller/InstallationScope.h"

#include <functional>
#include <string>
#include <vector>

// The machine as the uninstaller changes it. The Windows one acts; tests give
// a fake.
class UninstallSystem {
public:
    enum class Removal {
        Removed,          // gone now
        Missing,          // was not there
        AtReboot,         // in use: deleted at the next start
        Deferred,         // held by the uninstaller that started this one:
                          // removed once it has ended
        Failed,           // still there; reason says why
    };
    struct Outcome {
        Removal removal = Removal::Removed;
        std::string reason;
    };

    virtual ~UninstallSystem() = default;
    virtual Outcome RemoveFile(const std::string& path) = 0;
    // Only an empty directory is removed; entries lists what a non-empty one
    // holds (Failed is not used for that case).
    virtual Outcome RemoveEmptyDirectory(const std::string& path, std::vector<std::string>& entries) = 0;
    // The key with its subkeys; path is "HKEY_...\subkey".
    virtual Outcome DeleteRegistryKey(const std::string& path) = 0;
    // The default value of a key; false when there is none.
    virtual bool ReadDefaultValue(const std::string& path, std::string& value) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Runs the executable's own unregistration; reason on failure.
    virtual Outcome UnregisterService(const std::string& executable) = 0;
    virtual Outcome UnregisterComServer(const std::string& dll) = 0;
    // The path as the machine names it: every part that exists in its long
    // form (short names expanded), as wide text.
    virtual std::wstring NamedPath(const std::string& path) = 0;
    // The path is a link to another place (a reparse point): whatever is
    // done to it or through it happens there.
    virtual bool IsLink(const std::wstring& namedPath) = 0;
    // Sets the default value of a key back to previous; an empty previous
    // deletes the default value, and the key with it when nothing else is
    // left in it.
    virtual Outcome PutBackDefaultValue(const std::string& path, const std::string& previous) = 0;
    // Adds what is left to undo to the end of the site's journal
    // (transaction/Journal.h), or to a new one, written through in one
    // piece.
    virtual Outcome WriteJournal(const std::string& site, const std::string& installDir,
                                 const std::vector<UninstallAction>& left) = 0;
};

struct UninstallPlan {
    std::vector<UninstallAction> actions;  // in the order they run
    // The site's Uninstall entry, removed last; none when empty.
    std::string entryKey;
    // What the actions may touch; an action outside it is refused (a line
    // naming it, result 13, the entry kept). Left empty, nothing is in it.
    InstallationScope scope;
    // The install folder as the entry or journal records it, for the journal
    // of what is left.
    std::string installDir;
    // The uninstaller that the entry names: it goes, with the folder that
    // holds it, only once everything else is gone, right after the entry.
    std::string uninstallerFile;
    // A journal names them already (the rollback of an interrupted run):
    // none is written before the entry goes.
    bool remainderJournaled = false;
    // An interrupted run's undo, which runs first, within its own scope.
    std::vector<UninstallAction> interruptedActions;
    InstallationScope interruptedScope;
    // The site's journal, when it is this run's to remove (not the journal of
    // the installation that runs this removal), and its folders, removed
    // while empty; once all else is gone.
    std::string journalFile;
    std::vector<std::string> journalFolders;
    // The line when something could not be undone.
    std::string keptLine = "Keeping the uninstallation information: run the uninstaller again once the cause is gone";
};

// entryKey is "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<site>".
UninstallPlan PlanUninstallation(const std::vector<UninstallAction>& recorded, const std::string& entryKey);

// The rollback of an installation that was cut off, from its journal; its
// scope is left to the caller. The site's entry, when the journal names it
// (the run had begun to write it, or a removal to delete it), is removed
// last, as in a removal, and the uninstaller it names and that uninstaller's
// folder right after it. A journal of a run that committed has nothing to
// undo.
UninstallPlan PlanRollback(const RunJournal& journal, const std::string& entryKey);

// Adds to a removal's plan the undo of an interrupted run of the same site,
// which runs first; what the removal undoes anyway, and the entry, are left
// to the removal. interruptedScope is left to the caller.
void AddInterruptedRun(UninstallPlan& plan, const RunJournal& journal);

// Runs the plan; every action is reported as one line through report. An
// action outside the plan's scope, or one that would go through a link, is
// not carried out: "Refusing " + the token as written + ": " + the reason,
// and it counts as a failure.
// Returns UninstallSucceeded, or UninstallPartlyFailed when anything could
// not be undone (the rest is still undone, and the entry is kept).
int RunUninstallation(const UninstallPlan& plan, UninstallSystem& system,
                      const std::function<void(const std::string& line)>& report);
