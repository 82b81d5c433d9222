// Installation step: an in-process COM server (the product's configuration
// server), registered by calling the DLL's own DllRegisterServer and undone
// through its DllUnregisterServer.
//
// A registration whose failure was accepted is treated as registered: the
// -unregSvr token is recorded and a rollback still calls DllUnregisterServer,
// since the DLL may have written part of its registration before it failed.
#pragma once

#include <string>

// Load the DLL inside OleInitialize / OleUninitialize and call its entry
// point; the HRESULT is not examined. Throw InstallError "LoadLibraryA()
// failed: " or "GetProcAddress() failed: " + the Windows error description.
// The library is freed on every path.
void RegisterComServer(const std::string& dllPath);
void UnregisterComServer(const std::string& dllPath);

class ComServerStep {
public:
    // A DLL that cannot be loaded or lacks the entry point goes through the
    // failure policy (exit 111 when the installation stops).
    explicit ComServerStep(const std::string& dllPath);
    ~ComServerStep();

    ComServerStep(const ComServerStep&) = delete;
    ComServerStep& operator=(const ComServerStep&) = delete;

    void Keep() { keep = true; }
    const std::string& Path() const { return m_path; }

    bool keep = false;
    bool done = false;  // registered, or its failure accepted

private:
    std::string m_path;
};
