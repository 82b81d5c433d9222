#include <gtest/gtest.h>

#include "installer/ProductShortcuts.h"

#include <string>
#include <vector>

namespace {

struct Expected {
    std::string file, target, arguments, workingDirectory, description, iconFile;
    int iconIndex;
};

void ExpectSpecs(const std::vector<Expected>& expected, const std::vector<ShortcutSpec>& specs, const char* what)
{
    ASSERT_EQ(expected.size(), specs.size()) << what;
    for (size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(expected[i].file, specs[i].shortcutFile) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].target, specs[i].target) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].arguments, specs[i].arguments) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].workingDirectory, specs[i].workingDirectory) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].description, specs[i].description) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].iconFile, specs[i].iconFile) << what << " #" << i + 1;
        EXPECT_EQ(expected[i].iconIndex, specs[i].iconIndex) << what << " #" << i + 1;
    }
}

const std::string kMenu = "C:\\Menu\\Corvane Vantrel";
const std::string kAdmin = "C:\\All\\Administrative Tools";

TEST(ProductShortcutSpecs, DefaultSiteWithAdministrativeTools)
{
    const std::string dir = "C:\\Program Files\\Corvane Vantrel";
    ExpectSpecs({{kMenu + "\\Vantrel Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0},
                 {kMenu + "\\Uninstall Vantrel.lnk", dir + "\\uninst.exe", "Vantrel", dir,
                  "Uninstall Corvane Vantrel 4.10", "", 0},
                 {kAdmin + "\\Vantrel Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0}},
                ProductShortcutSpecs(kMenu, kAdmin, "Vantrel", dir, dir + "\\uninst.exe"), "default site");
}

// The first shortcut names the site; the uninstall and Administrative Tools
// shortcuts name the product.
TEST(ProductShortcutSpecs, NamedSiteNamesItsFilesAndFirstDescriptionAfterTheSite)
{
    const std::string dir = "D:\\Srv\\Vantrel-Lab";
    ExpectSpecs({{kMenu + "\\Vantrel-Lab Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel-Lab 4.10 Control Panel", "", 0},
                 {kMenu + "\\Uninstall Vantrel-Lab.lnk", dir + "\\uninst.exe", "Vantrel-Lab", dir,
                  "Uninstall Corvane Vantrel 4.10", "", 0},
                 {kAdmin + "\\Vantrel-Lab Control Panel.lnk", dir + "\\hostctrl.exe", "", dir,
                  "Corvane Vantrel 4.10 Control Panel", "", 0}},
                ProductShortcutSpecs(kMenu, kAdmin, "Vantrel-Lab", dir, dir + "\\uninst.exe"), "named site");
}

TEST(ProductShortcutSpecs, WithoutAdministrativeToolsOnlyTwo)
{
    const std::vector<ShortcutSpec> specs = ProductShortcutSpecs(kMenu, "", "Vantrel", "C:\\V", "C:\\V\\uninst.exe");
    ASSERT_EQ(2u, specs.size());
    EXPECT_EQ(kMenu + "\\Vantrel Control Panel.lnk", specs[0].shortcutFile);
    EXPECT_EQ(kMenu + "\\Uninstall Vantrel.lnk", specs[1].shortcutFile);
}

// Folders given with a trailing backslash still get exactly one.
TEST(ProductShortcutSpecs, JoinsWithOneBackslash)
{
    const std::vector<ShortcutSpec> specs =
        ProductShortcutSpecs("C:\\Menu\\", "C:\\Admin\\", "Vantrel", "C:\\V\\", "C:\\V\\uninst.exe");
    ASSERT_EQ(3u, specs.size());
    EXPECT_EQ("C:\\Menu\\Vantrel Control Panel.lnk", specs[0].shortcutFile);
    EXPECT_EQ("C:\\V\\hostctrl.exe", specs[0].target);
    EXPECT_EQ("C:\\Admin\\Vantrel Control Panel.lnk", specs[2].shortcutFile);
}

}  // namespace
