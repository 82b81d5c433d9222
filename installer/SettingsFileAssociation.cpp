#include "installer/SettingsFileAssociation.h"

#include "RiRavLib/Path.h"
#include "installer/Usage.h"

SettingsFileAssociationValues SettingsFileAssociationFor(const std::string& siteName, const std::string& installDir)
{
    SettingsFileAssociationValues values;
    values.progId = "Corvane." + siteName + "." + kProductVersion + ".Settings";
    values.extension = ".vrs";
    values.description = "Corvane Vantrel settings file";
    values.icon = JoinPath(installDir, "hoststgs.exe,3");
    values.verbs.push_back({"Manage", "\"" + JoinPath(installDir, "hoststgs.exe\" \"%1\"")});
    return values;
}

std::string RestoreFileAssociationToken()
{
    return std::string(" \"-rstFileAssoc=.vrs:Corvane.Vantrel.") + kProductVersion + ".Settings\"";
}
