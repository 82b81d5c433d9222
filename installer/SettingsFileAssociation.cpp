/*
 * Derives the registry values of the settings-file association from a site name and install
 * folder. The Windows step and the uninstall token both take their values from
 * SettingsFileAssociationFor, so the token names the same extension and ProgID that the step
 * registers.
 */
#include "installer/SettingsFileAssociation.h"

#include "RiRavLib/Path.h"
#include "context/ProductNames.h"
#include "context/UninstallRecord.h"

SettingsFileAssociationValues SettingsFileAssociationFor(const std::string& siteName, const std::string& installDir)
{
    const std::string editor = JoinPath(installDir, kSettingsEditorName);
    SettingsFileAssociationValues values;
    values.progId = "Corvane." + siteName + "." + kProductVersion + ".Settings";
    values.extension = ".vrs";
    values.description = "Corvane Vantrel settings file";
    // The shell's path,index form: icon 3 of the editor's resources.
    values.icon = editor + ",3";
    values.verbs.push_back({"Manage", "\"" + editor + "\" \"%1\""});
    return values;
}

std::string RestoreFileAssociationToken()
{
    // Only the default site has the association.
    const SettingsFileAssociationValues values = SettingsFileAssociationFor(kBaseSiteName, std::string());
    return UninstallToken(UninstallActionKind::FileAssociation, values.extension + ":" + values.progId);
}
