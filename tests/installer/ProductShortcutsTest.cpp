/*
 * Checks ProductShortcutTable, which builds the list of shortcut specifications: a control panel
 * shortcut and an uninstall shortcut in the menu folder, then a control panel shortcut in the
 * Administrative Tools folder when that folder is given. The site name goes into the file names,
 * the uninstaller's argument and the first description only. Folders are joined with exactly one
 * backslash.
 */
#include <gtest/gtest.h>

#include "installer/ProductShortcuts.h"

#include <string>
#include <vector>

namespace {

struct Expected {
    std::string file, target, arguments, workingDirectory, description, iconFile;
    int iconIndex;
};

// Compares each field in order, so a failure names the table and the shortcut's place counting
// from 1.
void ExpectShortcuts(const std::vector<Expected>& expected, const std::vector<ShortcutSpec>& shortcuts, const char* what)
{
    // ASSERT returns from the helper on a count mismatch, before the loop could index past the end
    // of expected.
    ASSERT_EQ(expected.size(), shortcuts.size()) << what;
    for (size_t i = 0; i < shortcuts.size(); ++i) {
        EXPECT_EQ(expected[i].file, shortcuts[i].shortcutFile) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].target, shortcuts[i].target) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].arguments, shortcuts[i].arguments) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].workingDirectory, shortcuts[i].workingDirectory) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].description, shortcuts[i].description) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].iconFile, shortcuts[i].iconFile) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].iconIndex, shortcuts[i].iconIndex) << what << " #" << i + 1;
    }
}

const std::string kMenu = "C:\\Menu\\Corvane Vantrel";
const std::string kAdmin = "C:\\All\\Administrative Tools";

TEST(ProductShortcutTable, DefaultSiteWithAdministrativeTools)
{
    const std::string dir = "C:\\Program Files\\Corvane Vantrel";
    // Every shortcut has the install folder as working directory, an empty icon file and icon
    // index 0; only the uninstall shortcut takes an argument, the site name.
    ExpectShortcuts({{kMenu + "\\Vantrel Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0},
                 {kMenu + "\\Uninstall Vantrel.lnk", dir + "\\uninst.exe", "Vantrel", dir,
                  "Uninstall Corvane Vantrel 4.10", "", 0},
                 {kAdmin + "\\Vantrel Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0}},
                ProductShortcutTable(kMenu, kAdmin, "Vantrel", dir, dir + "\\uninst.exe"), "default site");
}

// The first shortcut names the site; the uninstall and Administrative Tools
// shortcuts name the product.
TEST(ProductShortcutTable, NamedSiteNamesItsFilesAndFirstDescriptionAfterTheSite)
{
    const std::string dir = "D:\\Srv\\Vantrel-Lab";
    // Site Vantrel-Lab: "Corvane Vantrel-Lab 4.10" in the first description, but "Corvane Vantrel
    // 4.10" in the other two.
    ExpectShortcuts({{kMenu + "\\Vantrel-Lab Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel-Lab 4.10 Control Panel", "", 0},
                 {kMenu + "\\Uninstall Vantrel-Lab.lnk", dir + "\\uninst.exe", "Vantrel-Lab", dir,
                  "Uninstall Corvane Vantrel 4.10", "", 0},
                 {kAdmin + "\\Vantrel-Lab Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0}},
                ProductShortcutTable(kMenu, kAdmin, "Vantrel-Lab", dir, dir + "\\uninst.exe"), "named site");
}

TEST(ProductShortcutTable, WithoutAdministrativeToolsOnlyTwo)
{
    // An empty Administrative Tools folder drops the third shortcut; the two menu shortcuts keep
    // their order.
    const std::vector<ShortcutSpec> shortcuts = ProductShortcutTable(kMenu, "", "Vantrel", "C:\\V", "C:\\V\\uninst.exe");
    ASSERT_EQ(2u, shortcuts.size());
    EXPECT_EQ(kMenu + "\\Vantrel Control Panel.lnk", shortcuts[0].shortcutFile);
    EXPECT_EQ(kMenu + "\\Uninstall Vantrel.lnk", shortcuts[1].shortcutFile);
}

// Folders given with a trailing backslash still get exactly one.
TEST(ProductShortcutTable, JoinsWithOneBackslash)
{
    // The install folder's backslash is not doubled either: "C:\V\" gives "C:\V\hostctrl.exe".
    const std::vector<ShortcutSpec> shortcuts =
        ProductShortcutTable("C:\\Menu\\", "C:\\Admin\\", "Vantrel", "C:\\V\\", "C:\\V\\uninst.exe");
    ASSERT_EQ(3u, shortcuts.size());
    EXPECT_EQ("C:\\Menu\\Vantrel Control Panel.lnk", shortcuts[0].shortcutFile);
    EXPECT_EQ("C:\\V\\hostctrl.exe", shortcuts[0].target);
    EXPECT_EQ("C:\\Admin\\Vantrel Control Panel.lnk", shortcuts[2].shortcutFile);
}

}  // namespace
