/*
 * Exercises Transaction and TransactionStep through two test steps: RecordingStep notes each undo
 * in a shared list, and ChangingStep announces its change through WillChange before it makes it. A
 * step registers with the transaction when constructed and decides in its destructor, through
 * RollBack, whether its undo runs, so leaving a scope or unwinding from an exception drives the
 * rollback. The tests pin down when undo runs: not after Commit, not with noRollback, and not for
 * a step whose m_done is false. They also check how the uninstall parameter string is built, and
 * that a ChangeJournal sees every change before it is made and is committed, removed or left at
 * the end of the run.
 */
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
    // done defaults to true, so a step counts as a change to undo unless told otherwise;
    // undoThrows makes its undo throw instead of recording its name.
    RecordingStep(Transaction& transaction, std::vector<std::string>& undone, std::string name, bool done = true,
                  bool undoThrows = false)
        : TransactionStep(transaction), m_undone(undone), m_name(std::move(name)), m_undoThrows(undoThrows)
    {
        // Set in the body because m_done belongs to the base class and cannot be initialized in
        // this constructor's member initializer list.
        m_done = done;
    }
    ~RecordingStep()
    {
        // The tests below expect RollBack to call this lambda only for a done step of a
        // transaction that still rolls back, and to catch a throw from it. If that throw escaped,
        // it would reach this implicitly noexcept destructor and std::terminate would end the run.
        RollBack([this] {
            if (m_undoThrows)
                throw std::runtime_error("undo failed");
            m_undone.push_back(m_name);
        });
    }

private:
    // Refers to the test's list, which must outlive every step that writes to it.
    std::vector<std::string>& m_undone;
    std::string m_name;
    bool m_undoThrows;
};

using Names = std::vector<std::string>;

// The newest-first order comes from C++ destroying the three locals in reverse order of
// construction as the throw leaves the try block.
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
        // Before Commit the transaction would roll back; one Commit turns that off for every step
        // already registered, so the destructors at the closing brace undo nothing.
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
    // With noRollback the transaction reports that it does not roll back although it was never
    // committed, and the step's undo is skipped.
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
        // Passing false for done models a step whose failure was accepted: it changed nothing, so
        // only the step built as done is undone.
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
    // failing is built last and so destroyed first; its undo throws, yet no exception leaves the
    // block, and older is still undone afterwards.
    EXPECT_NO_THROW({
        RecordingStep older(transaction, undone, "older");
        RecordingStep failing(transaction, undone, "failing", true, true);
    });
    EXPECT_EQ(undone, Names{"older"});
}

TEST(Transaction, UninstallParamStartsAsGivenAndTakesTokensInOrder)
{
    InstallParams params;
    // The second constructor argument seeds the uninstall parameter as given, without a leading
    // blank.
    Transaction shared(params, "\"-shareResWith=Lanterrow\"");
    // AppendUninstallParam formats a token for the kind, here -delDir and then -delMainFile, each
    // with its own leading blank. AppendUninstallToken below appends its text unchanged, so the
    // test supplies that blank itself.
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


// A journal in memory: what was written to it, in order, and what became of it.
class FakeJournal : public ChangeJournal {
public:
    // One name=value entry per Write in call order, followed by committed or removed when the
    // journal is closed.
    std::vector<std::string> log;
    bool failWrites = false;
    void Write(const UninstallAction& undo) override
    {
        // Throws when failWrites is set, so a test can check that the change is then not made.
        if (failWrites)
            throw std::runtime_error("the disk is full");
        // The name comes from UninstallTokenName, so a File change is logged as delFile=path.
        log.push_back(std::string(UninstallTokenName(undo.kind)) + "=" + undo.value);
    }
    void Commit() override { log.push_back("committed"); }
    void Remove() override { log.push_back("removed"); }
};

// A step that says how its change is undone and then makes it, as the
// installation's steps do.
class ChangingStep : public TransactionStep {
public:
    ChangingStep(Transaction& transaction, std::vector<std::string>& made, const std::string& path)
        : TransactionStep(transaction)
    {
        // The change is journaled before it is recorded as made: if WillChange throws, the
        // constructor ends here and made stays untouched.
        transaction.WillChange(UninstallActionKind::File, path);
        made.push_back(path);
        m_done = true;
    }
    // The undo does nothing on purpose; these tests look only at what the journal sees.
    ~ChangingStep() { RollBack([] {}); }
};

TEST(TransactionJournal, EveryChangeIsJournaledBeforeItIsMadeAndTheJournalEndsWithTheRun)
{
    // committed ends the journal with Commit and rolled back with Remove; a failed noRollback run
    // leaves the journal as written, while a committed noRollback run still commits it.
    const struct {
        const char* label;
        bool noRollback;
        bool fails;
        Names journal;  // what the journal saw, in order
    } cases[] = {
        {"committed", false, false, {"delFile=C:\\V\\a", "delFile=C:\\V\\b", "committed"}},
        {"rolled back", false, true, {"delFile=C:\\V\\a", "delFile=C:\\V\\b", "removed"}},
        // Left for the next run, which rolls the failed run back.
        {"failed with -noRollback", true, true, {"delFile=C:\\V\\a", "delFile=C:\\V\\b"}},
        {"committed with -noRollback", true, false, {"delFile=C:\\V\\a", "delFile=C:\\V\\b", "committed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallParams params;
        params.noRollback = c.noRollback;
        FakeJournal journal;
        Names made;
        try {
            // The transaction lives inside the try block, so the steps declared after it are
            // destroyed first and its destructor then settles the journal, all before the catch
            // runs.
            Transaction transaction(params, journal, "");
            ChangingStep a(transaction, made, "C:\\V\\a");
            // The first change is in the journal as soon as step a exists, before step b starts.
            EXPECT_EQ(journal.log, Names{"delFile=C:\\V\\a"});
            ChangingStep b(transaction, made, "C:\\V\\b");
            if (c.fails)
                throw std::runtime_error("a later step failed");
            transaction.Commit();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(journal.log, c.journal);
        EXPECT_EQ(made, (Names{"C:\\V\\a", "C:\\V\\b"}));
    }
}

// A run that fails before it changes anything leaves nothing to roll back,
// also with -noRollback.
TEST(TransactionJournal, ARunThatChangedNothingLeavesNoJournal)
{
    for (const bool noRollback : {false, true}) {
        InstallParams params;
        params.noRollback = noRollback;
        FakeJournal journal;
        { Transaction transaction(params, journal, ""); }
        // A transaction that journaled nothing removes its journal when destroyed, whether
        // noRollback is set or not.
        EXPECT_EQ(journal.log, Names{"removed"}) << noRollback;
    }
}

// A change that cannot be journaled is not made.
TEST(TransactionJournal, AChangeThatCannotBeJournaledIsNotMade)
{
    InstallParams params;
    FakeJournal journal;
    journal.failWrites = true;
    Names made;
    Transaction transaction(params, journal, "");
    // The throw from WillChange leaves the ChangingStep constructor, so the path is never pushed
    // onto made.
    EXPECT_THROW(ChangingStep step(transaction, made, "C:\\V\\a"), std::runtime_error);
    EXPECT_TRUE(made.empty());
}

}  // namespace
