// The file operations that need no file system: the uninstall token of a
// written file and the overwrite decision.
#include "transaction/FileOperations.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Path.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"
#include "transaction/Transaction.h"

UninstallActionKind FileDeleteKind(const Transaction& transaction, const std::string& path)
{
    // The uninstaller stops the server before it deletes the main executable,
    // so that file is named apart.
    return EqualsIgnoreCase(path, transaction.Params().mainExePath) ? UninstallActionKind::MainFile
                                                                      : UninstallActionKind::File;
}

void AppendFileDeleteParam(Transaction& transaction, const std::string& path)
{
    transaction.AppendUninstallParam(FileDeleteKind(transaction, path), path);
}

void ConfirmOverwrite(const InstallParams& params, const std::string& path)
{
    FailureMessages messages;
    messages.question = "Warning: '" + path +
                        "' already exists.\nDo you want it to be overwritten?\n"
                        "Clicking 'Yes' will overwrite the file, clicking 'No' will abort the installation.";
    messages.caption = "Target File Exists";
    messages.cancelReason = "file already exists";
    messages.warningLine = "Warning: '" + path + "' already exists, will be overwritten";
    messages.abortLine = "Target file '" + path + "' already exists, aborting";
    FailurePolicy(params, messages, ExitFileExists);
}
