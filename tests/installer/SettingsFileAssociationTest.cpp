/*
 * Checks the registry values SettingsFileAssociationFor derives from a site name and an install
 * directory, and the restore token naming the same extension and ProgID. The icon and the single
 * Manage verb both point at hoststgs.exe in the install directory, joined with one backslash
 * whether or not the directory already ends in one.
 */
#include <gtest/gtest.h>

#include "installer/SettingsFileAssociation.h"

namespace {

TEST(SettingsFileAssociation, ValuesOfTheDefaultSite)
{
    const SettingsFileAssociationValues v = SettingsFileAssociationFor("Vantrel", "C:\\Program Files\\Corvane Vantrel");
    EXPECT_EQ("Corvane.Vantrel.4.10.Settings", v.progId);
    EXPECT_EQ(".vrs", v.extension);
    EXPECT_EQ("Corvane Vantrel settings file", v.description);
    EXPECT_EQ("C:\\Program Files\\Corvane Vantrel\\hoststgs.exe,3", v.icon);
    ASSERT_EQ(1u, v.verbs.size());
    EXPECT_EQ("Manage", v.verbs[0].name);
    EXPECT_EQ("\"C:\\Program Files\\Corvane Vantrel\\hoststgs.exe\" \"%1\"", v.verbs[0].command);
}

TEST(SettingsFileAssociation, InstallDirWithTrailingBackslash)
{
    const SettingsFileAssociationValues v = SettingsFileAssociationFor("Vantrel", "C:\\V\\");
    EXPECT_EQ("C:\\V\\hoststgs.exe,3", v.icon);
    EXPECT_EQ("\"C:\\V\\hoststgs.exe\" \"%1\"", v.verbs.at(0).command);
}

TEST(SettingsFileAssociation, RestoreTokenNamesExtensionAndProgId)
{
    // The token starts with a blank and is quoted as a whole, so it can be appended to a command
    // line as one argument.
    EXPECT_EQ(" \"-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\"", RestoreFileAssociationToken());
}

}  // namespace
