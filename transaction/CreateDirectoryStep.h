// Installation step: one directory (the install directory, the Start-menu
// folder). The constructor records the -delDir token and creates the
// directory; the destructor removes it again while the transaction rolls
// back, unless it existed before. A directory that cannot be removed is
// scheduled for removal at the next reboot.
#pragma once

#include "transaction/Transaction.h"

#include <string>

class CreateDirectoryStep : public TransactionStep {
public:
    // Throws SilentExit (101, 102, 103) after reporting when the directory
    // cannot be had. requireEmpty asks for a directory without entries.
    CreateDirectoryStep(Transaction& transaction, const std::string& path, bool requireEmpty);
    ~CreateDirectoryStep();

    const std::string& Path() const { return m_path; }
    // The directory was there before the step: it is never removed. Done()
    // tells that the step created it.
    bool Existed() const { return m_existed; }

private:
    std::string m_path;
    bool m_existed = false;
};
