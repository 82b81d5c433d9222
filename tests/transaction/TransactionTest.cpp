#include "transaction/Transaction.h"

#include "context/InstallParams.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A step that records its undo in a list shared by the test, and can be told
// to have done nothing or to fail while undoing.
class RecordingStep : public TransactionStep {
public:
    RecordingStep(Transaction& transaction, std::vector<std::string>& undone, std::string name, bool done = true,
                  bool undoThrows = false)
        : TransactionStep(transaction), m_undone(undone), m_name(std::move(name)), m_undoThrows(undoThrows)
    {
        m_done = done;
    }
    ~RecordingStep()
    {
        RollBack([this] {
            if (m_undoThrows)
                throw std::runtime_error("undo failed");
            m_undone.push_back(m_name);
        });
    }

private:
    std::vector<std::string>& m_undone;
    std::string m_name;
    bool m_undoThrows;
};

using Names = std::vector<std::string>;

TEST(Transaction, StepsUndoNewestFirstWhenAFailureUnwindsThem)
{
    InstallParams params;
    Transaction transaction(params);
    Names undone;
    try {
        RecordingStep first(transaction, undone, "first");
        RecordingStep second(transaction, undone, "second");
        RecordingStep third(transaction, undone, "third");
        throw std::runtime_error("a later step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(undone, (Names{"third", "second", "first"}));
}

TEST(Transaction, OneCommitKeepsEveryStep)
{
    InstallParams params;
    Transaction transaction(params);
    Names undone;
    {
        RecordingStep first(transaction, undone, "first");
        RecordingStep second(transaction, undone, "second");
        EXPECT_TRUE(transaction.RollsBack());
        transaction.Commit();
        EXPECT_TRUE(transaction.Committed());
        EXPECT_FALSE(transaction.RollsBack());
    }
    EXPECT_EQ(undone, Names{});
}

TEST(Transaction, NoRollbackUndoesNothing)
{
    InstallParams params;
    params.noRollback = true;
    Transaction transaction(params);
    Names undone;
    { RecordingStep step(transaction, undone, "step"); }
    EXPECT_FALSE(transaction.RollsBack());
    EXPECT_EQ(undone, Names{});
}

TEST(Transaction, StepThatDidNothingHasNothingToUndo)
{
    InstallParams params;
    Transaction transaction(params);
    Names undone;
    {
        RecordingStep done(transaction, undone, "done");
        RecordingStep accepted(transaction, undone, "failure accepted", false);
        EXPECT_TRUE(done.Done());
        EXPECT_FALSE(accepted.Done());
    }
    EXPECT_EQ(undone, Names{"done"});
}

TEST(Transaction, FailingUndoDoesNotStopTheOlderSteps)
{
    InstallParams params;
    Transaction transaction(params);
    Names undone;
    EXPECT_NO_THROW({
        RecordingStep older(transaction, undone, "older");
        RecordingStep failing(transaction, undone, "failing", true, true);
    });
    EXPECT_EQ(undone, Names{"older"});
}

TEST(Transaction, UninstallParamStartsAsGivenAndTakesTokensInOrder)
{
    InstallParams params;
    Transaction shared(params, "\"-shareResWith=Lanterrow\"");
    shared.AppendUninstallParam(UninstallActionKind::Directory, "C:\\P\\Vantrel");
    shared.AppendUninstallParam(UninstallActionKind::MainFile, "C:\\P\\Vantrel\\Vantrel.exe");
    shared.AppendUninstallToken(" \"-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\"");
    EXPECT_EQ(shared.UninstallParam(),
              "\"-shareResWith=Lanterrow\" \"-delDir=C:\\P\\Vantrel\" \"-delMainFile=C:\\P\\Vantrel\\Vantrel.exe\""
              " \"-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\"");

    // A named site's string starts empty, so its first token begins with a blank.
    Transaction named(params);
    named.AppendUninstallParam(UninstallActionKind::Directory, "D:\\Vantrel-Two");
    EXPECT_EQ(named.UninstallParam(), " \"-delDir=D:\\Vantrel-Two\"");
}

}  // namespace
