#include "transaction/InstallFileStep.h"

#include "RiRavLib/Console.h"
#include "context/InstallParams.h"
#include "package/Resources.h"
#include "transaction/FileOperations.h"
#include "transaction/RebootDeletion.h"

#include <windows.h>

InstallFileStep::InstallFileStep(int resourceId, const std::string& target)
    : m_target(target.empty() ? TheInstallParams().uninstallerPath : target)
{
    AppendFileDeleteParam(m_target);
    if (PathExists(m_target)) {
        // Decided before anything is written, so that a refusal leaves the
        // existing file as it was.
        keep = true;
        ConfirmOverwrite(m_target);
    }
    ConsoleLine("Installing " + ToConsoleText(m_target));
    try {
        ExtractZlibResource(m_target, resourceId);
    } catch (...) {
        // The object never comes to exist, so its destructor cannot remove a
        // half-written new file; do it here, as a rollback would. A failure
        // before the file was created (no resource, a file that cannot be
        // created) leaves nothing of the installation's own to remove.
        if (!keep && !TheInstallParams().noRollback && PathExists(m_target))
            RemoveCreatedFile(m_target);
        throw;
    }
    CancelDeleteOnReboot(m_target);
}

InstallFileStep::~InstallFileStep()
{
    if (keep || TheInstallParams().noRollback)
        return;
    RemoveCreatedFile(m_target);
}
