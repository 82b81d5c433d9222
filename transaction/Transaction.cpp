/*
 * Keeps the run's commit flag and whether any change was announced, writes each announced undo
 * through to the optional journal, and decides when the transaction is destroyed whether that
 * journal can be removed.
 */
#include "transaction/Transaction.h"

#include "context/InstallParams.h"

#include <utility>

Transaction::Transaction(const InstallParams& params, std::string uninstallParam)
    : m_params(params), m_uninstallParam(std::move(uninstallParam))
{
}

Transaction::Transaction(const InstallParams& params, ChangeJournal& journal, std::string uninstallParam)
    : m_params(params), m_journal(&journal), m_uninstallParam(std::move(uninstallParam))
{
}

Transaction::~Transaction()
{
    // The steps, made after the transaction, have undone themselves by now;
    // a run that changed nothing leaves nothing to roll back either.
    if (m_journal && !m_committed && (RollsBack() || !m_changed)) {
        // Remove runs inside a destructor, so any exception it throws is dropped here instead of
        // escaping.
        try {
            m_journal->Remove();
        } catch (...) {
        }
    }
}

void Transaction::Commit()
{
    if (m_journal)
        m_journal->Commit();
    m_committed = true;
}

void Transaction::WillChange(UninstallActionKind kind, const std::string& value)
{
    // m_changed is set only after Write returns, so a statement the journal refused leaves the run
    // counted as unchanged.
    if (m_journal)
        m_journal->Write({kind, value});
    m_changed = true;
}

bool Transaction::RollsBack() const
{
    return !m_committed && !m_params.noRollback;
}

void Transaction::AppendUninstallParam(UninstallActionKind kind, const std::string& value)
{
    m_uninstallParam += UninstallToken(kind, value);
}
