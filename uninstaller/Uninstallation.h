// What undoing an installation means, apart from how the machine is reached:
// the order of the actions, what counts as removed, what is kept, and the
// result code.
//
// The actions run in the reverse of the order the installation recorded, so
// that a service or COM server is unregistered while its file is still there
// and a directory comes after its files. Two actions are held back: the
// site's own Uninstall entry goes last and only when nothing failed, so that a
// failed uninstallation can be run again; and the settings-file association
// is taken away only while the extension still names the installation's
// ProgID, since another program may have taken the extension since.
//
// The maker's key (HKEY_LOCAL_MACHINE\SOFTWARE\Corvane) is never touched:
// every installation makes sure of it and of its access list, the maker's
// other products keep their keys under it, and an installer replacing a
// site runs the old site's uninstaller right after it has set the key up.
#pragma once

#include "context/ExitCodes.h"
#include "context/UninstallRecord.h"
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
};

struct UninstallPlan {
    std::vector<UninstallAction> actions;  // in the order they run
    std::string entryKey;                  // the site's Uninstall entry, removed last
    // What the actions may touch; an action outside it is refused (a line
    // naming it, result 13, the entry kept). Left empty, nothing is in it.
    InstallationScope scope;
};

// entryKey is "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<site>".
UninstallPlan PlanUninstallation(const std::vector<UninstallAction>& recorded, const std::string& entryKey);

// Runs the plan; every action is reported as one line through report. An
// action outside the plan's scope, or one that would go through a link, is
// not carried out: "Refusing " + the token as written + ": " + the reason,
// and it counts as a failure.
// Returns UninstallSucceeded, or UninstallPartlyFailed when anything could
// not be undone (the rest is still undone, and the entry is kept).
int RunUninstallation(const UninstallPlan& plan, UninstallSystem& system,
                      const std::function<void(const std::string& line)>& report);
