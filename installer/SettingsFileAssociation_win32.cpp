/*
 * Makes the Windows association step from the transaction's site and install folder, handing it
 * the values SettingsFileAssociationFor derives.
 */
#include "installer/SettingsFileAssociation.h"

#include "context/InstallParams.h"

std::unique_ptr<FileAssociationStep> CreateSettingsFileAssociation(Transaction& transaction)
{
    const InstallParams& params = transaction.Params();
    const SettingsFileAssociationValues values = SettingsFileAssociationFor(params.siteName, params.installDir);
    return std::make_unique<FileAssociationStep>(transaction, values.progId, values.extension, values.description,
                                                 values.icon, values.verbs);
}
