/*
 * Tests two steps of a transaction. AppendFileDeleteParam adds quoted tokens to the uninstall
 * parameter: the path equal to params.mainExePath, ignoring case, gets -delMainFile, and every
 * other path gets -delFile, in the order appended. ConfirmOverwrite has three outcomes, chosen by
 * interactive, force and the message box answer: it returns quietly, prints a warning, or prints a
 * reason and throws SilentExit with 104. The fixture declares params before transaction because
 * the transaction is built from params, and SetUp fills the install paths before each test body
 * runs.
 */
#include "transaction/FileOperations.h"

#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"
#include "transaction/Transaction.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class FileOperationsTest : public ::testing::Test {
protected:
    // Every test in this fixture compares against these two paths, so changing them means changing
    // the expected strings below.
    void SetUp() override
    {
        params.installDir = "C:\\Program Files\\Corvane Vantrel";
        params.mainExePath = "C:\\Program Files\\Corvane Vantrel\\Vantrel.exe";
    }

    InstallParams params;
    Transaction transaction{params};
};

TEST_F(FileOperationsTest, MainExecutableGetsDelMainFileIgnoringCaseOthersDelFile)
{
    // This is mainExePath in different letter case, so it still counts as the main executable.
    AppendFileDeleteParam(transaction, "c:\\PROGRAM FILES\\corvane vantrel\\VANTREL.EXE");
    // This path only begins with the main executable's path, so it is a plain -delFile.
    AppendFileDeleteParam(transaction, "C:\\Program Files\\Corvane Vantrel\\Vantrel.exe.bak");
    AppendFileDeleteParam(transaction, "C:\\Program Files\\Corvane Vantrel\\uninst.exe");
    // Each token begins with a space and is wrapped in double quotes, so paths containing spaces
    // survive as single arguments.
    EXPECT_EQ(transaction.UninstallParam(),
              " \"-delMainFile=c:\\PROGRAM FILES\\corvane vantrel\\VANTREL.EXE\""
              " \"-delFile=C:\\Program Files\\Corvane Vantrel\\Vantrel.exe.bak\""
              " \"-delFile=C:\\Program Files\\Corvane Vantrel\\uninst.exe\"");
}

// One row of the parameterised overwrite test: the inputs to ConfirmOverwrite and what it should
// print and throw.
struct OverwriteCase {
    const char* what;
    bool interactive;
    bool force;
    // This value is returned by the box handler. The case labels pair 6 with Yes and 7 with No,
    // and unattended rows never read it.
    int answer;
    // std::nullopt means ConfirmOverwrite must return normally rather than throw SilentExit.
    std::optional<int> exitCode;
    const char* output;
};

class ConfirmOverwriteTest : public FileOperationsTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ConfirmOverwriteTest, AsksWarnsOrAborts)
{
    const OverwriteCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    std::string boxText, boxCaption;
    unsigned int boxStyle = 0;
    // The handler replaces the real box for this scope and captures by reference, so the locals
    // record the last box shown.
    ScopedMessageBoxHandler handler([&](const std::string& text, const std::string& caption, unsigned int style) {
        boxText = text;
        boxCaption = caption;
        boxStyle = style;
        return c.answer;
    });

    std::optional<int> exitCode;
    ::testing::internal::CaptureStdout();
    try {
        // This either returns, so the file will be overwritten, or throws SilentExit. Any other
        // exception fails the test.
        ConfirmOverwrite(params, "C:\\V\\uninst.exe");
    } catch (const SilentExit& e) {
        exitCode = e.exitCode;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.what;
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    if (c.interactive) {
        EXPECT_EQ(boxText, "Warning: 'C:\\V\\uninst.exe' already exists.\nDo you want it to be overwritten?\n"
                           "Clicking 'Yes' will overwrite the file, clicking 'No' will abort the installation.");
        EXPECT_EQ(boxCaption, "Target File Exists");
        // The style must be exactly the bitwise OR of these two flags, with no further bits set.
        EXPECT_EQ(boxStyle, 0x30u | 0x4u);
    } else {
        // boxText stays empty only if the handler was never called.
        EXPECT_EQ(boxText, "") << "an unattended run never shows a box";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ConfirmOverwriteTest,
    ::testing::Values(
        OverwriteCase{"interactive Yes overwrites", true, false, 6, std::nullopt, ""},
        OverwriteCase{"interactive No aborts with 104", true, false, 7, 104,
                      "Installation canceled by user (file already exists)\n"},
        OverwriteCase{"-force overwrites with a warning", false, true, 0, std::nullopt,
                      "Warning: 'C:\\V\\uninst.exe' already exists, will be overwritten\n"},
        OverwriteCase{"unattended without -force aborts with 104", false, false, 0, 104,
                      "Target file 'C:\\V\\uninst.exe' already exists, aborting\n"}),
    [](const ::testing::TestParamInfo<OverwriteCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
