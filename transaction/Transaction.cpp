#include "transaction/Transaction.h"

#include "context/InstallParams.h"

#include <utility>

Transaction::Transaction(const InstallParams& params, std::string uninstallParam)
    : m_params(params), m_uninstallParam(std::move(uninstallParam))
{
}

bool Transaction::RollsBack() const
{
    return !m_committed && !m_params.noRollback;
}

void Transaction::AppendUninstallParam(UninstallActionKind kind, const std::string& value)
{
    m_uninstallParam += UninstallToken(kind, value);
}
