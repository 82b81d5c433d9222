/*
 * Makes, checks and later removes one installation directory on Windows. The constructor first
 * registers the directory with the uninstaller. It then either inspects an existing directory (it
 * must be a directory, may be taken over for administrators, and may have to be empty) or creates
 * a new one and marks the step done. Both paths cancel any pending removal at reboot. Failures end
 * the run through FailCreation, RefuseTargetDirectory or the shared failure policy, each throwing
 * SilentExit. The destructor hands removal to RollBack, and only a directory this step created is
 * marked done.
 */
#include "transaction/CreateDirectoryStep.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/FolderAccess.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"
#include "transaction/FileOperations.h"
#include "transaction/InstallFolderAccess.h"
#include "transaction/RebootDeletion.h"

#include <windows.h>

namespace {

// Reports whether the directory holds any entry besides "." and "..", and stops at the first such
// entry. A search that cannot start, for example on a directory that cannot be listed, counts as
// empty.
bool IsDirectoryEmpty(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(JoinPath(path, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return empty;
}

// Used when the path is unusable or creation itself failed, and reason is appended as given, with
// no full stop. Interactive runs show an error box and unattended runs print the same text. Each
// mode throws SilentExit with its own exit code.
[[noreturn]] void FailCreation(const InstallParams& params, const std::string& path, const std::string& reason)
{
    if (params.interactive) {
        ShowMessageBox("Unable to create target directory '" + path + "': " + reason, "Directory Creation Failed",
                       MessageBoxStyle::IconError);
        throw SilentExit{ExitDirectoryUnusable};
    }
    ConsoleLine("Unable to create target directory '" + path + "': " + reason);
    throw SilentExit{ExitDirectoryNotCreated};
}

// A non-empty target is a failure the installation can survive. The shared policy asks when
// interactive, warns and goes on under -force, and otherwise aborts with ExitDirectoryRefused.
void AcceptNonEmpty(const InstallParams& params, const std::string& path)
{
    FailureMessages messages;
    messages.question = "Warning: '" + path +
                        "' directory already exists and is not empty.\n"
                        "Continuing installation is not recommended. Do you want to continue anyway?";
    messages.caption = "Target Directory Already Exists";
    messages.cancelReason = "directory not empty";
    messages.warningLine = "Warning: target directory '" + path + "' already exists and is not empty";
    messages.abortLine = "Target directory '" + path + "' already exists and is not empty, aborting";
    FailurePolicy(params, messages, ExitDirectoryRefused);
}

}  // namespace

// Unlike FailCreation, why gets a full stop in the box and ", aborting" on the console.
void RefuseTargetDirectory(const InstallParams& params, const std::string& path, const std::string& why)
{
    if (params.interactive) {
        ShowMessageBox("Unable to create target directory '" + path + "': " + why + ".", "Invalid Target Directory",
                       MessageBoxStyle::IconError);
        throw SilentExit{ExitDirectoryRefused};
    }
    ConsoleLine("Unable to create target directory '" + path + "': " + why + ", aborting");
    throw SilentExit{ExitDirectoryUnusable};
}

CreateDirectoryStep::CreateDirectoryStep(Transaction& transaction, const std::string& path, bool requireEmpty,
                                         DirectoryAccess access)
    : TransactionStep(transaction), m_path(path)
{
    const InstallParams& params = transaction.Params();
    // The token goes first: a directory that existed is still the
    // installation's own, and the uninstaller removes it once it is empty.
    transaction.AppendUninstallParam(UninstallActionKind::Directory, m_path);

    // A folder the system could not name (an empty special folder) leaves a
    // path that would be made in whatever the current directory is.
    if (!IsFullPath(m_path))
        FailCreation(params, m_path, "Not a full path: the system gave no folder to create it in");

    // An existing path is never created or marked done, so rollback leaves it in place. It must
    // still be a directory.
    if (PathExists(m_path)) {
        m_existed = true;
        DWORD attributes = GetFileAttributesA(m_path.c_str());
        // INVALID_FILE_ATTRIBUTES covers a path that cannot be queried even though PathExists
        // found it, and it is refused like a plain file.
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            RefuseTargetDirectory(params, m_path, "The specified target path already exists and is not a directory");
        // Taken over (again) here: the removal of the site that ran since the
        // installation began may have left it to whoever can write above it.
        if (access == DirectoryAccess::Administrators)
            m_wasOpenToOthers = SecureInstallFolder(params, m_path);
        // Emptiness is checked after the takeover. Returning from AcceptNonEmpty means the user or
        // -force accepted a directory with entries.
        if (requireEmpty && !IsDirectoryEmpty(m_path))
            AcceptNonEmpty(params, m_path);
    } else {
        // Only a directory about to be made is announced as a change, while an existing one got
        // only the uninstall token above.
        transaction.WillChange(UninstallActionKind::Directory, m_path);
        // With Administrators access the new folder gets its explicit list at creation. Otherwise
        // a null security attribute lets it inherit from its parent.
        const bool created = access == DirectoryAccess::Administrators
                                 ? CreateFolderWithAccess(m_path, AdministratorsFolderAccess())
                                 : CreateDirectoryA(m_path.c_str(), nullptr) != FALSE;
        // The system's text for the last error becomes the reason in the failure report.
        if (!created)
            FailCreation(params, m_path, WinErrorMessage(GetLastError()));
        // This is the only place the step is marked done, so rollback removes only what this step
        // created.
        m_done = true;
    }

    // An earlier uninstallation may have left this directory scheduled for
    // removal; the new installation must survive the next reboot.
    CancelDeleteOnReboot(m_path);
}

// Removal runs inside RollBack. A directory that cannot be removed is passed to
// RemoveOrScheduleOnReboot with texts that announce scheduling its removal on reboot.
CreateDirectoryStep::~CreateDirectoryStep()
{
    RollBack([this] {
        RemovalTexts texts;
        texts.rollbackLine = "Rollback: removing previously created " + m_path;
        texts.failureLine = "Rollback: error removing directory: ";
        texts.boxNote = "The directory will be scheduled for removal on reboot.";
        texts.boxCaption = "Directory Deletion Failed";
        texts.schedulingLine = "Scheduling removing directory on reboot";
        texts.schedulingFailedLine = "Scheduling removing directory failed";
        RemoveOrScheduleOnReboot(m_transaction.Params(), RemovalKind::Directory, m_path, texts);
    });
}
