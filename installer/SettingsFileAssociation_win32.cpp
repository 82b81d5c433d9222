#include "installer/SettingsFileAssociation.h"

#include "context/InstallParams.h"

std::unique_ptr<FileAssociationStep> CreateSettingsFileAssociation()
{
    const SettingsFileAssociationValues values =
        SettingsFileAssociationFor(CurrentSiteName(), TheInstallParams().installDir);
    return std::make_unique<FileAssociationStep>(values.progId, values.extension, values.description, values.icon,
                                                 values.verbs);
}
