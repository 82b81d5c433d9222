#include "transaction/InstallFileStep.h"

#include "RiRavLib/Console.h"
#include "context/InstallParams.h"
#include "package/Resources.h"
#include "transaction/FileOperations.h"
#include "transaction/RebootDeletion.h"

#include <windows.h>

InstallFileStep::InstallFileStep(Transaction& transaction, int resourceId, const std::string& target)
    : TransactionStep(transaction), m_target(target)
{
    const InstallParams& params = transaction.Params();
    AppendFileDeleteParam(transaction, m_target);
    if (PathExists(m_target)) {
        // Decided before anything is written, so that a refusal leaves the
        // existing file as it was.
        m_existed = true;
        ConfirmOverwrite(params, m_target);
        RemoveLinkInTheWay(m_target);
    }
    ConsoleLine("Installing " + m_target);
    if (!m_existed)
        transaction.WillChange(FileDeleteKind(transaction, m_target), m_target);
    try {
        ExtractZlibResource(m_target, resourceId);
    } catch (...) {
        // The object never comes to exist, so its destructor cannot remove a
        // half-written new file; do it here, as a rollback would. A failure
        // before the file was created (no resource, a file that cannot be
        // created) leaves nothing of the installation's own to remove.
        if (!m_existed && transaction.RollsBack() && PathExists(m_target))
            RemoveCreatedFile(params, m_target);
        throw;
    }
    m_done = !m_existed;
    CancelDeleteOnReboot(m_target);
}

InstallFileStep::~InstallFileStep()
{
    RollBack([this] { RemoveCreatedFile(m_transaction.Params(), m_target); });
}
