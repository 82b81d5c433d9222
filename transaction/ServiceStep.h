// Installation step: the product's Windows service. The main executable
// registers itself when run with "-service" and removes its registration
// with "/unregserver"; this step only runs it and judges its exit code.
//
// The -unregSvc token is recorded before the registration runs, whatever
// its outcome. Only a registration that exited with 0 is undone: a failure
// that the user or -force accepted left nothing registered to remove.
#pragma once

#include "transaction/Transaction.h"

#include <string>

// Runs "<executable>" /unregserver and waits for it: an empty text when it
// exited with 0, else why not ("Error code 0x" + eight hexadecimal digits +
// " received", or why it could not be started). The step's undo, and the
// uninstaller's.
std::string UnregisterService(const std::string& executablePath);

class ServiceStep : public TransactionStep {
public:
    // A registration that cannot be started or exits with a code other than
    // 0 goes through the failure policy (exit 110 when the installation stops).
    ServiceStep(Transaction& transaction, const std::string& executablePath);
    ~ServiceStep();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
