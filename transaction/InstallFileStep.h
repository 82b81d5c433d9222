// Installation step: one file inflated from a zlib-compressed BINARY resource
// of the installer (the uninstaller). The constructor records the file for
// uninstallation, confirms the overwrite of an existing file and writes it;
// the destructor deletes the file again while the transaction rolls back,
// unless it existed before.
#pragma once

#include "transaction/Transaction.h"

#include <string>

class InstallFileStep : public TransactionStep {
public:
    // Writes resource ("BINARY", resourceId) to target. Throws
    // SilentExit{104} when an existing file must not be overwritten, and
    // passes on the failures of the extraction.
    InstallFileStep(Transaction& transaction, int resourceId, const std::string& target);
    ~InstallFileStep();

    const std::string& Target() const { return m_target; }
    // The file existed before: it is overwritten but never deleted. Done()
    // tells that the step created it.
    bool Existed() const { return m_existed; }

private:
    std::string m_target;
    bool m_existed = false;
};
