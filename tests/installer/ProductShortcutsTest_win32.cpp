/*
 * Runs CreateProductShortcuts with the fixture's transaction and params on real folders in a
 * scratch directory. It checks what it prints, the -delFile entries it adds to the uninstaller's
 * parameters, and the saved .lnk files as read back by ReadShortcutFile. The ShortcutGroup it
 * returns is then destroyed, kept until the transaction is committed, or lost to a failed third
 * save, to see which shortcuts are removed and in what order.
 */
#include "installer/ProductShortcuts.h"

#include "tests/support/ShortcutFileReader_win32.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

class CreateProductShortcutsTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        menu_ = Path("Corvane Vantrel-Lab");
        admin_ = Path("Administrative Tools");
        dir_ = Path("Vantrel-Lab");
        for (const std::string& folder : {menu_, admin_, dir_})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        WriteFile(dir_ + "\\hostctrl.exe", "MZ");
        WriteFile(dir_ + "\\uninst.exe", "MZ");
        // params supplies the install folder, uninstaller path and site name; only the two
        // shortcut folders are passed to CreateProductShortcuts directly.
        params.installDir = dir_;
        params.uninstallerPath = dir_ + "\\uninst.exe";
        params.siteName = "Vantrel-Lab";
    }

    std::string Rollback(const std::string& path) const
    {
        return "Rollback: removing previously created shortcut " + path;
    }

    std::string menu_, admin_, dir_;
};

TEST_F(CreateProductShortcutsTest, ThreeShortcutsMadeAndUndoneInTheirOrder)
{
    const std::string first = menu_ + "\\Vantrel-Lab Control Panel.lnk";
    const std::string second = menu_ + "\\Uninstall Vantrel-Lab.lnk";
    const std::string third = admin_ + "\\Vantrel-Lab Control Panel.lnk";
    // Held through a unique_ptr so that destroying the group, and the rollback lines it prints,
    // happen inside the second OutputLines capture.
    std::unique_ptr<ShortcutGroup> group;
    Lines lines =
        OutputLines([&] { group = std::make_unique<ShortcutGroup>(CreateProductShortcuts(transaction, menu_, admin_)); });
    EXPECT_EQ((Lines{"Creating shortcut " + first, "Creating shortcut " + second, "Creating shortcut " + third}),
              lines);
    // Each shortcut adds one quoted -delFile entry, each after a space, in the order the shortcuts
    // were made.
    EXPECT_EQ(" \"-delFile=" + first + "\" \"-delFile=" + second + "\" \"-delFile=" + third + "\"",
              transaction.UninstallParam());

    const struct {
        std::string file, target, arguments, description;
    } expected[] = {
        {first, dir_ + "\\hostctrl.exe", "", "Corvane Vantrel-Lab 4.10 Control Panel"},
        {second, dir_ + "\\uninst.exe", "Vantrel-Lab", "Uninstall Corvane Vantrel 4.10"},
        {third, dir_ + "\\hostctrl.exe", "", "Corvane Vantrel 4.10 Control Panel"},
    };
    for (const auto& e : expected) {
        const ShortcutContents read = ReadShortcutFile(e.file);
        ASSERT_TRUE(read.loaded) << e.file;
        EXPECT_EQ(e.target, read.target) << e.file;
        EXPECT_EQ(e.arguments, read.arguments) << e.file;
        EXPECT_EQ(dir_, read.workingDirectory) << e.file;
        EXPECT_EQ(e.description, read.description) << e.file;
        // The icon file read back is the target itself, though the table leaves iconFile empty.
        EXPECT_EQ(e.target, read.iconFile) << e.file;
        EXPECT_EQ(0, read.iconIndex) << e.file;
    }

    // Destroying the group removes the shortcuts first to last, in the order they were made, not
    // in reverse.
    lines = OutputLines([&] { group.reset(); });
    EXPECT_EQ((Lines{Rollback(first), Rollback(second), Rollback(third)}), lines);
    for (const auto& e : expected)
        EXPECT_FALSE(Exists(e.file)) << e.file;
}

TEST_F(CreateProductShortcutsTest, WithoutAdministrativeToolsTwoShortcuts)
{
    std::unique_ptr<ShortcutGroup> group;
    OutputLines([&] { group = std::make_unique<ShortcutGroup>(CreateProductShortcuts(transaction, menu_, "")); });
    ASSERT_EQ(2u, group->Steps().size());
    EXPECT_TRUE(Exists(menu_ + "\\Vantrel-Lab Control Panel.lnk"));
    EXPECT_TRUE(Exists(menu_ + "\\Uninstall Vantrel-Lab.lnk"));
    EXPECT_EQ(" \"-delFile=" + menu_ + "\\Vantrel-Lab Control Panel.lnk\" \"-delFile=" + menu_ +
                  "\\Uninstall Vantrel-Lab.lnk\"",
              transaction.UninstallParam());
    // Unlike the first test, the transaction is committed while the group still exists.
    transaction.Commit();
}

// The third shortcut cannot be saved and the installation stops: the two
// made before it go, first to last, before the failure leaves the group.
TEST_F(CreateProductShortcutsTest, StoppingAtTheThirdUndoesTheFirstTwo)
{
    const std::string third = admin_ + "\\Vantrel-Lab Control Panel.lnk";
    // A directory already at the third shortcut's path makes saving that one shortcut fail.
    ASSERT_TRUE(CreateDirectoryA(third.c_str(), nullptr));
    Outcome outcome = RunStep([&] { ShortcutGroup group = CreateProductShortcuts(transaction, menu_, admin_); });
    EXPECT_EQ(105, outcome.exitCode);
    const std::string first = menu_ + "\\Vantrel-Lab Control Panel.lnk";
    const std::string second = menu_ + "\\Uninstall Vantrel-Lab.lnk";
    // The failure line comes before both rollback lines, and there is none for the third shortcut,
    // which was never saved.
    EXPECT_EQ((Lines{"Creating shortcut " + first, "Creating shortcut " + second, "Creating shortcut " + third,
                     "Creating shortcut '" + third + "' failed: IPersistFile::Save() failed, aborting",
                     Rollback(first), Rollback(second)}),
              outcome.lines);
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
}

}  // namespace
