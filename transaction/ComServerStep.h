// Installation step: an in-process COM server (the product's configuration
// server), registered by calling the DLL's own DllRegisterServer and undone
// through its DllUnregisterServer.
//
// A registration whose failure was accepted is treated as registered: the
// -unregSvr token is recorded and a rollback still calls DllUnregisterServer,
// since the DLL may have written part of its registration before it failed.
#pragma once

#include "transaction/Transaction.h"

#include <string>

// Load the DLL inside OleInitialize / OleUninitialize and call its entry
// point; the HRESULT is not examined. Throw InstallError "LoadLibraryA()
// failed: " or "GetProcAddress() failed: " + the Windows error description.
// The library is freed on every path.
void RegisterComServer(const std::string& dllPath);
void UnregisterComServer(const std::string& dllPath);

class ComServerStep : public TransactionStep {
public:
    // A DLL that cannot be loaded or lacks the entry point goes through the
    // failure policy (exit 111 when the installation stops).
    ComServerStep(Transaction& transaction, const std::string& dllPath);
    ~ComServerStep();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
