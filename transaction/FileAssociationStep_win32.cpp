/*
 * Registers one extension on Windows by carrying out AssociationActions in order: writes go to the
 * registry, and tokens go to the transaction's uninstall parameters. The extension key's previous
 * default value is read first and kept, so Undo can write it back, or delete the key when it was
 * empty. A failure goes through the shared policy. If the run stops, the constructor undoes the
 * extension change itself; otherwise the destructor's RollBack does so when the transaction rolls
 * back.
 */
#include "transaction/FileAssociationStep.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Registry.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

#include <exception>

namespace {

// Any exception from ReadString yields an empty string, which the step treats like an empty
// default value.
std::string ReadDefaultValue(const std::string& keyPath)
{
    try {
        return ReadString(keyPath, "", false);
    } catch (const std::exception&) {
        // No key or no value: the extension had no association.
        return std::string();
    }
}

void AcceptFailure(const InstallParams& params, const std::string& extension, const std::string& reason)
{
    FailureMessages messages;
    messages.question = "Warning: registering file associaton for extension '" + extension + "' failed.\nReason: " +
                        reason + ".\nDo you want to continue with the installation anyway?";
    messages.caption = "Registering File Association Failed";
    messages.cancelReason = "registering file association failed";
    messages.warningLine = "Warning: registering file association for extension '" + extension +
                           "' failed. Reason: " + reason;
    messages.abortLine = "Registering file association for extension '" + extension +
                         "' failed. Reason: " + reason + ", aborting";
    FailurePolicy(params, messages, ExitFileAssociationFailed);
}

}  // namespace

FileAssociationStep::FileAssociationStep(Transaction& transaction, const std::string& progId,
                                         const std::string& extension, const std::string& description,
                                         const std::string& icon, const std::vector<FileVerb>& verbs)
    : TransactionStep(transaction), m_extension(extension), m_extensionKey(ClassesKeyPath(extension))
{
    m_previous = ReadDefaultValue(m_extensionKey);
    if (!m_previous.empty())
        ConsoleLine("Warning: Replacing file association for extension '" + m_extension +
                    "' currently associated with " + ProgIdDisplayForm(m_previous));
    else
        ConsoleLine("Registering file association for extension '" + m_extension + "'");

    // What the extension named is put back; the ProgID's keys go whole.
    transaction.WillChange(UninstallActionKind::PreviousFileAssociation, extension + ":" + progId + ":" + m_previous);
    // The ProgID key is announced as one change, and the tokens for its subkeys are appended as
    // the actions run.
    transaction.WillChange(UninstallActionKind::RegistryKey, ClassesKeyPath(progId));
    try {
        for (const AssociationAction& action : AssociationActions(progId, extension, description, icon, verbs)) {
            if (action.kind == AssociationAction::AppendDeleteToken) {
                transaction.AppendUninstallParam(UninstallActionKind::RegistryKey, action.key);
                continue;
            }
            WriteString(action.key, "", action.value, false);
            // The extension key is the first key written. From that first successful write on, the
            // step counts as done and an undo has something to put back.
            if (action.key == m_extensionKey)
                m_done = true;
        }
    } catch (const std::exception& e) {
        // A SilentExit means the policy ended the run. A normal return means the user or -force
        // accepted the failure, and the keys written so far stay, with the step still done.
        try {
            AcceptFailure(transaction.Params(), m_extension, e.what());
        } catch (const SilentExit&) {
            // The installation ends here, and a constructor that throws gets
            // no destructor: without this the user's files of this type
            // would stay with a program that is not installed.
            Undo();
            throw;
        }
    }
}

FileAssociationStep::~FileAssociationStep()
{
    Undo();
}

void FileAssociationStep::Undo()
{
    RollBack([this] {
        // A non-empty previous value is written back, and otherwise the extension key is deleted.
        const bool restore = !m_previous.empty();
        try {
            ConsoleLine("Rollback: removing previously created file association for extension " +
                        m_extension);
            if (restore)
                WriteString(m_extensionKey, "", m_previous, false);
            else
                DeleteKey(m_extensionKey, false);
            // Cleared only after the restore or delete succeeded.
            m_done = false;
        } catch (const std::exception& e) {
            const std::string reason = e.what();
            ConsoleLine(std::string(restore ? "Restoring" : "Removing") + " file association failed: " +
                        reason);
            ShowErrorBoxIfInteractive(m_transaction.Params(),
                                      "Unable to " + std::string(restore ? "restore" : "remove previoisly created") +
                                          " file association for extenstion '" + m_extension +
                                          "'.\nReason: " + reason,
                                      restore ? "Restoring File Association Failed"
                                              : "Removing File Association Failed");
        }
    });
}
