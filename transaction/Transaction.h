// The installation as one transaction. Every step is made on a Transaction
// and undoes itself in its destructor while the transaction rolls back: the
// main sequence commits once, after everything has succeeded, and from then
// on no step undoes anything. With -noRollback the transaction never rolls
// back, so a failure leaves every change in place.
//
// The transaction also holds the uninstall-parameter string that the steps
// append their tokens to and that the uninstaller registration stores.
//
// Before a step changes the machine it says, through WillChange, how that
// change is undone; the transaction writes the statement through to the
// run's journal (transaction/Journal.h) before the step goes on, so that a
// run cut off at any moment is rolled back by the next one. The journal is
// removed when the transaction commits or when its rollback has ended; with
// -noRollback a failed run leaves it, and the next run rolls that run back.
//
// Steps live on the main sequence's stack (or in a group or smart pointer
// there) and are destroyed newest first; the Transaction must be made before
// them and outlive them.
#pragma once

#include "context/UninstallRecord.h"

#include <string>

struct InstallParams;

// Where a transaction writes ahead how each change is undone: the run's
// journal file (transaction/JournalFile.h), or a fake in tests.
class ChangeJournal {
public:
    virtual ~ChangeJournal() = default;
    // Returns once the statement will survive a cut; throws when it cannot.
    virtual void Write(const UninstallAction& undo) = 0;
    // The run has committed: nothing of it is ever undone.
    virtual void Commit() = 0;
    // The run is over and nothing is left to undo.
    virtual void Remove() = 0;
};

class Transaction {
public:
    // params must outlive the transaction. uninstallParam is what the string
    // starts with (the default site's share token, or nothing). Without a
    // journal nothing survives the process (the steps' own tests).
    explicit Transaction(const InstallParams& params, std::string uninstallParam = std::string());
    // journal must outlive the transaction.
    Transaction(const InstallParams& params, ChangeJournal& journal, std::string uninstallParam);
    // Removes the journal once the rollback has ended, unless the run keeps
    // the changes it made (-noRollback).
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const InstallParams& Params() const { return m_params; }

    // Seals the installation: no step undoes anything from here on.
    void Commit();
    bool Committed() const { return m_committed; }

    // True while the steps are to undo themselves when destroyed: not
    // committed, and -noRollback not given.
    bool RollsBack() const;

    // Says how the change the step is about to make is undone; returns once
    // the statement is in the journal.
    void WillChange(UninstallActionKind kind, const std::string& value);

    // Appends the action's token (context/UninstallRecord.h), the value
    // exactly as given.
    void AppendUninstallParam(UninstallActionKind kind, const std::string& value);
    // Appends a token formed already (blank, quotes and all).
    void AppendUninstallToken(const std::string& token) { m_uninstallParam += token; }
    const std::string& UninstallParam() const { return m_uninstallParam; }

private:
    const InstallParams& m_params;
    ChangeJournal* m_journal = nullptr;
    std::string m_uninstallParam;
    bool m_committed = false;
    bool m_changed = false;  // a change was announced
};

// The common part of every step: the transaction it belongs to, whether its
// own action changed the machine, and the undo wrapper its destructor runs.
class TransactionStep {
public:
    TransactionStep(const TransactionStep&) = delete;
    TransactionStep& operator=(const TransactionStep&) = delete;

    // The step's own action succeeded, so there is something to undo.
    bool Done() const { return m_done; }

protected:
    explicit TransactionStep(Transaction& transaction) : m_transaction(transaction) {}
    ~TransactionStep() = default;

    // Runs undo when the step has done its part and the transaction rolls
    // back; nothing undo throws leaves it, since it runs during unwinding.
    template <class Undo>
    void RollBack(Undo&& undo) noexcept
    {
        if (!m_done || !m_transaction.RollsBack())
            return;
        try {
            undo();
        } catch (...) {
        }
    }

    Transaction& m_transaction;
    bool m_done = false;
};
