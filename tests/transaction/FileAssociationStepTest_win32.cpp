/*
 * Tests FileAssociationStep against the real HKEY_LOCAL_MACHINE\SOFTWARE\Classes keys, using an
 * extension and a ProgID named after the process ID. Constructing the step registers the
 * association and appends a delete token for each new key to the transaction's uninstall
 * parameter. Destroying the step rolls back, unless the transaction was committed or noRollback is
 * set. Rollback puts back an earlier default value of the extension key, or otherwise deletes that
 * key without recursion, and leaves the ProgID keys to the uninstaller. Failures are provoked with
 * a DACL that refuses value writes, and each failure mode is checked for each refusing key.
 */
#include "transaction/FileAssociationStep.h"

#include "tests/support/KeyAccess_win32.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <iterator>
#include <memory>
#include <tuple>

namespace {

using Lines = std::vector<std::string>;

const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";

// Nobody may set a value of the key (or delete it); everything else is allowed.
const char kNoWriting[] = "D:(D;;0x10002;;;WD)(A;;KA;;;WD)";

class FileAssociationStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string id = std::to_string(GetCurrentProcessId());
        extension_ = ".vrstest" + id;
        progId_ = "Corvane.StepTest" + id + ".4.10.Settings";
        // Cleanup first clears anything an aborted earlier run may have left under the same names.
        Cleanup();
    }
    void TearDown() override
    {
        Cleanup();
    }

    void Cleanup()
    {
        for (const std::string& name : {extension_, progId_}) {
            // A test may leave a DACL that refuses deletion, so full access is restored before the
            // delete. Exceptions from the delete are swallowed, so cleanup never fails a test.
            if (KeyExists(name))
                SetMachineKeyAccess("SOFTWARE\\Classes\\" + name, AllowAllAccess);
            try {
                DeleteKey(kClasses + name, true);
            } catch (const std::exception&) {
            }
        }
    }

    static bool KeyExists(const std::string& name)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + name).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // The key's default value, or "<none>".
    static std::string Default(const std::string& name)
    {
        try {
            return ReadString(kClasses + name, "", false);
        } catch (const std::exception&) {
            return "<none>";
        }
    }
    // The extension key's default value names its ProgID; the step reports this as the previous
    // association.
    void SetPrevious(const std::string& progId) { WriteString(kClasses + extension_, "", progId, false); }

    // On the test's transaction, or on another one.
    std::unique_ptr<FileAssociationStep> Register(const std::vector<FileVerb>& verbs)
    {
        return Register(transaction, verbs);
    }
    std::unique_ptr<FileAssociationStep> Register(Transaction& on, const std::vector<FileVerb>& verbs)
    {
        // Construction does the registering and prints its lines, so callers wrap it in
        // OutputLines or RunStep.
        return std::make_unique<FileAssociationStep>(on, progId_, extension_, "Corvane Vantrel settings file",
                                                     "C:\\V\\hoststgs.exe,3", verbs);
    }
    std::vector<FileVerb> Manage() const { return {{"Manage", "\"C:\\V\\hoststgs.exe\" \"%1\""}}; }

    // An uninstall token is a space followed by the quoted -delRegKey option with the full key
    // path; UninstallParam is these tokens joined in order.
    std::string Token(const std::string& name) const { return " \"-delRegKey=" + kClasses + name + "\""; }

    std::string extension_, progId_;
    InstallParams params;
    // Declared after params, which it is built from. Tests change params after construction and
    // the transaction follows, as with noRollback below.
    Transaction transaction{params};
};

TEST_F(FileAssociationStepTest, RegistersEveryKeyAndRemovesTheNewExtensionKeyOnRollback)
{
    std::unique_ptr<FileAssociationStep> step;
    Lines lines = OutputLines([&] { step = Register(Manage()); });
    EXPECT_EQ(Lines{"Registering file association for extension '" + extension_ + "'"}, lines);
    EXPECT_TRUE(step->Done());
    // With no earlier association, the previous ProgID is empty.
    EXPECT_EQ("", step->PreviousAssociation());

    EXPECT_EQ(progId_, Default(extension_));
    EXPECT_EQ("Corvane Vantrel settings file", Default(progId_));
    EXPECT_EQ("C:\\V\\hoststgs.exe,3", Default(progId_ + "\\DefaultIcon"));
    EXPECT_EQ("Manage", Default(progId_ + "\\Shell"));
    EXPECT_EQ("Manage", Default(progId_ + "\\Shell\\Manage"));
    EXPECT_EQ("\"C:\\V\\hoststgs.exe\" \"%1\"", Default(progId_ + "\\Shell\\Manage\\command"));
    // Only new keys get tokens: the extension key first, then the ProgID keys with the deepest
    // first.
    EXPECT_EQ(Token(extension_) + Token(progId_ + "\\Shell\\Manage\\command") + Token(progId_ + "\\Shell\\Manage") +
                  Token(progId_ + "\\Shell") + Token(progId_),
              transaction.UninstallParam());

    lines = OutputLines([&] { step.reset(); });
    EXPECT_EQ(Lines{"Rollback: removing previously created file association for extension " + extension_}, lines);
    EXPECT_FALSE(KeyExists(extension_));
    // Rollback only undoes the extension key.
    EXPECT_TRUE(KeyExists(progId_ + "\\Shell\\Manage\\command")) << "the ProgID is the uninstaller's to remove";
}

TEST_F(FileAssociationStepTest, PreviousAssociationIsShownAndPutBack)
{
    SetPrevious("Corvane.Vantrel.4.07.Settings");
    std::unique_ptr<FileAssociationStep> step;
    Lines lines = OutputLines([&] { step = Register(Manage()); });
    // The previous ProgID is shown in its display form, e.g. the dots of 4.07 stay while the
    // others become spaces.
    EXPECT_EQ(Lines{"Warning: Replacing file association for extension '" + extension_ +
                    "' currently associated with Corvane Vantrel 4.07 Settings"},
              lines);
    EXPECT_EQ(progId_, Default(extension_));

    lines = OutputLines([&] { step.reset(); });
    EXPECT_EQ(Lines{"Rollback: removing previously created file association for extension " + extension_}, lines);
    // Because there was an earlier association, rollback restores that default value instead of
    // deleting the key.
    EXPECT_EQ("Corvane.Vantrel.4.07.Settings", Default(extension_));
}

TEST_F(FileAssociationStepTest, NoVerbsWritesNoShellKey)
{
    OutputLines([&] {
        std::unique_ptr<FileAssociationStep> step = Register({});
        // Committing inside the lambda keeps the step's destruction from rolling back.
        transaction.Commit();
    });
    EXPECT_EQ(progId_, Default(extension_));
    EXPECT_FALSE(KeyExists(progId_ + "\\Shell"));
    // Without verbs, only the extension and ProgID tokens are recorded.
    EXPECT_EQ(Token(extension_) + Token(progId_), transaction.UninstallParam());
}

// Without an earlier association the extension key is deleted without
// recursion: a subkey someone else put there stays, the values go.
TEST_F(FileAssociationStepTest, RollbackKeepsSubkeysOfTheExtensionKey)
{
    WriteString(kClasses + extension_ + "\\ShellNew", "NullFile", "", false);
    std::unique_ptr<FileAssociationStep> step;
    OutputLines([&] { step = Register(Manage()); });
    OutputLines([&] { step.reset(); });
    EXPECT_TRUE(KeyExists(extension_ + "\\ShellNew"));
    EXPECT_EQ("<none>", Default(extension_));
}

TEST_F(FileAssociationStepTest, KeptOrNoRollbackLeavesTheAssociation)
{
    std::unique_ptr<FileAssociationStep> step;
    // A separate transaction is committed, while the test's own transaction stays open for the
    // second half.
    Transaction committed(params);
    OutputLines([&] { step = Register(committed, Manage()); });
    committed.Commit();
    EXPECT_EQ(Lines{}, OutputLines([&] { step.reset(); }));
    EXPECT_EQ(progId_, Default(extension_));

    // The second half starts again without an extension key and turns rollback off on the open
    // transaction.
    DeleteKey(kClasses + extension_, true);
    params.noRollback = true;
    OutputLines([&] { step = Register(Manage()); });
    EXPECT_EQ(Lines{}, OutputLines([&] { step.reset(); }));
    EXPECT_EQ(progId_, Default(extension_));
}

struct FailureCase {
    const char* what;
    bool interactive, force, noRollback;
    int answer;
    int exitCode;          // -1: the installation goes on
    const char* failLine;  // %s stands for the reason; null: none
};

// Each mode runs twice, once with the extension key refusing and once with the ProgID key; 112 is
// the exit code for stopping. Interactive Yes prints no failure line, and No prints only the
// cancel line.
const FailureCase kModes[] = {
    {"-force goes on", false, true, false, 0, -1,
     "Warning: registering file association for extension '%e' failed. Reason: %s"},
    {"unattended stops", false, false, false, 0, 112,
     "Registering file association for extension '%e' failed. Reason: %s, aborting"},
    {"interactive Yes goes on", true, false, false, IDYES, -1, nullptr},
    {"interactive No stops", true, false, false, IDNO, 112,
     "Installation canceled by user (registering file association failed)"},
    {"-noRollback stops and leaves everything", false, false, true, 0, 112,
     "Registering file association for extension '%e' failed. Reason: %s, aborting"},
};

// gtest prints a test parameter with this function, so failures show the case description.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class AssociationFailureTest : public FileAssociationStepTest,
                               public ::testing::WithParamInterface<std::tuple<bool, FailureCase>> {
protected:
    std::string Expand(const std::string& line, const std::string& reason) const
    {
        // %e becomes the extension and %s the reason, as used in kModes.
        return FillTemplate(line, {{"%e", extension_}, {"%s", reason}});
    }
};

// The registry refuses a value: either the extension key's own (nothing is
// changed yet), or the ProgID key's, after the extension key was rewritten.
// An installation that stops there gets the earlier association back.
TEST_P(AssociationFailureTest, RefusedKeyGoesThroughTheFailurePolicy)
{
    // When true, the ProgID key refuses, so the extension key has already been rewritten; when
    // false, the extension key refuses and nothing changes.
    const bool afterExtensionKey = std::get<0>(GetParam());
    const FailureCase& c = std::get<1>(GetParam());
    params.interactive = c.interactive;
    params.force = c.force;
    params.noRollback = c.noRollback;
    // This earlier association is the one rollback must restore.
    SetPrevious("txtfile");
    const std::string refused = afterExtensionKey ? progId_ : extension_;
    SetMachineKeyAccess("SOFTWARE\\Classes\\" + refused, kNoWriting);
    std::string reason;
    // Probing the denied key confirms that the DACL works and captures the exact error text the
    // step is expected to give as its reason.
    try {
        WriteString(kClasses + refused, "", "probe", false);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    ASSERT_FALSE(reason.empty()) << "the registry took a value it should refuse";

    BoxRecorder boxes(c.answer);
    // The check at the end only runs if the assignment completed.
    std::unique_ptr<FileAssociationStep> step;
    Outcome outcome = RunStep([&] { step = Register(Manage()); });
    EXPECT_EQ(c.exitCode, outcome.exitCode) << c.what;

    Lines expected{"Warning: Replacing file association for extension '" + extension_ +
                   "' currently associated with txtfile"};
    if (c.failLine)
        expected.push_back(Expand(c.failLine, reason));
    // The rollback line appears during the failed run only when the extension key was rewritten,
    // the installation stops and rollback is allowed. For example, with the ProgID key refusing in
    // unattended mode, the lines are the exit 112 abort line and then the rollback line.
    const bool putBack = afterExtensionKey && c.exitCode != -1 && !c.noRollback;
    if (putBack)
        expected.push_back("Rollback: removing previously created file association for extension " + extension_);
    EXPECT_EQ(expected, outcome.lines) << c.what;

    // Only interactive modes show a Yes/No box with the failure question.
    if (c.interactive) {
        ASSERT_EQ(1u, boxes.boxes.size()) << c.what;
        EXPECT_EQ("Warning: registering file associaton for extension '" + extension_ + "' failed.\nReason: " +
                      reason + ".\nDo you want to continue with the installation anyway?",
                  boxes.boxes[0].text);
        EXPECT_EQ("Registering File Association Failed", boxes.boxes[0].caption);
        EXPECT_EQ(static_cast<unsigned int>(MB_ICONWARNING | MB_YESNO), boxes.boxes[0].style);
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }

    // What was written before the failure stays, with its token.
    EXPECT_EQ(afterExtensionKey ? Token(extension_) : "", transaction.UninstallParam()) << c.what;
    // The extension key still names the new ProgID only if it was rewritten and not put back, as
    // with -force or Yes when the ProgID key refuses.
    const bool rewritten = afterExtensionKey && !putBack;
    EXPECT_EQ(rewritten ? progId_ : "txtfile", Default(extension_)) << c.what;

    // If the step survived, destroying it now rolls back what it wrote. That is only the extension
    // key, so the rollback line appears only then, and the earlier association is back in every
    // case.
    if (step) {
        EXPECT_EQ(afterExtensionKey, step->Done()) << c.what;
        Lines rollback = OutputLines([&] { step.reset(); });
        if (afterExtensionKey)
            EXPECT_EQ(Lines{"Rollback: removing previously created file association for extension " + extension_},
                      rollback);
        else
            EXPECT_EQ(Lines{}, rollback) << c.what << ": nothing was written";
        EXPECT_EQ("txtfile", Default(extension_)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AssociationFailureTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kModes)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, FailureCase>>& info) {
                             // Combine varies the bool slowest, so indices 0 to 4 are the
                             // extension-key cases and 5 to 9 the ProgID ones. The modulo gives
                             // the mode number, e.g. index 7 is ProgIdKey2.
                             return std::string(std::get<0>(info.param) ? "ProgIdKey" : "ExtensionKey") +
                                    std::to_string(info.index % std::size(kModes));
                         });

// Undo failures are reported, with a box in interactive mode, and never thrown.
TEST_F(FileAssociationStepTest, UndoFailuresAreReported)
{
    const struct {
        const char* what;
        const char* previous;
        const char* line;
        const char* box;
        const char* caption;
    } cases[] = {
        {"restoring", "txtfile", "Restoring file association failed: ", "Unable to restore",
         "Restoring File Association Failed"},
        {"removing", "", "Removing file association failed: ", "Unable to remove previoisly created",
         "Removing File Association Failed"},
    };
    for (const auto& c : cases) {
        // Cleanup also restores the access the previous iteration denied.
        Cleanup();
        if (*c.previous)
            SetPrevious(c.previous);
        else
            // A subkey keeps the key, so removing it means deleting its
            // values, which the key then refuses.
            WriteString(kClasses + extension_ + "\\ShellNew", "NullFile", "", false);
        std::unique_ptr<FileAssociationStep> step;
        OutputLines([&] { step = Register(Manage()); });
        // Denying value writes on the extension key after registering makes the rollback fail,
        // whether it restores a value or deletes values.
        SetMachineKeyAccess("SOFTWARE\\Classes\\" + extension_, kNoWriting);
        // From here on the run is interactive, so the undo failure is shown in a box.
        params.interactive = true;
        BoxRecorder boxes;
        Lines lines;
        EXPECT_NO_THROW(lines = OutputLines([&] { step.reset(); })) << c.what;
        ASSERT_EQ(2u, lines.size()) << c.what;
        EXPECT_EQ("Rollback: removing previously created file association for extension " + extension_, lines[0]);
        ASSERT_EQ(0u, lines[1].rfind(c.line, 0)) << lines[1];
        // The reason is whatever follows the prefix, and the box must carry the same text.
        const std::string reason = lines[1].substr(std::string(c.line).size());
        ASSERT_EQ(1u, boxes.boxes.size()) << c.what;
        EXPECT_EQ(std::string(c.box) + " file association for extenstion '" + extension_ + "'.\nReason: " + reason,
                  boxes.boxes[0].text);
        EXPECT_EQ(c.caption, boxes.boxes[0].caption);
        EXPECT_EQ(static_cast<unsigned int>(MB_ICONERROR), boxes.boxes[0].style);
        // Nothing could be undone, so the new ProgID is still the default.
        EXPECT_EQ(progId_, Default(extension_)) << c.what << ": left as it is";
    }
}

}  // namespace
