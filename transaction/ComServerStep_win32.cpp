/*
 * Registers and unregisters an in-process COM server by loading its DLL and calling a named entry
 * point with OLE initialised. CallRegistrationEntry does the shared work; RegisterComServer and
 * UnregisterComServer differ only in the entry name. ComServerStep's constructor announces the
 * change to the transaction, attempts registration, and sends a failure through FailurePolicy. It
 * then appends the uninstall parameter and sets m_done. Its destructor hands RollBack a lambda
 * that unregisters the server and reports any failure to the console and through
 * ShowErrorBoxIfInteractive.
 */
#include "transaction/ComServerStep.h"

#include "duriv/DllSearchPath.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "duriv/OleLibrary.h"
#include "transaction/FailurePolicy.h"

#include <windows.h>
#include <ole2.h>

namespace {

using RegistrationEntry = HRESULT(STDAPICALLTYPE*)();

// Frees the module on every exit from CallRegistrationEntry, including when an exception is
// thrown, but only if loading succeeded.
class Library {
public:
    ~Library()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

class OleSession {
public:
    // Any success code from the initialisation counts, and only that is balanced in the
    // destructor.
    OleSession() : m_initialized(SUCCEEDED(Ole::OleInitialize(nullptr))) {}
    // Only a successful initialisation is balanced; one that failed (another
    // threading model already chosen) must not take the caller's away.
    ~OleSession()
    {
        if (m_initialized)
            Ole::OleUninitialize();
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

private:
    bool m_initialized;
};

void CallRegistrationEntry(const std::string& dllPath, const char* entryName)
{
    // Declared first so that it is freed last: OLE lets go of whatever the
    // server handed it before the server's code goes away.
    Library library;
    OleSession ole;
    // The server's own libraries come from its folder or the system's,
    // never from wherever the installer was started.
    library.m_module = LoadLibraryByPath(dllPath.c_str());
    if (!library.m_module)
        throw InstallError("LoadLibraryA() failed: " + DescribeWindowsError(GetLastError()));
    // The cast assumes the export takes no arguments and returns an HRESULT, matching
    // RegistrationEntry.
    auto entry = reinterpret_cast<RegistrationEntry>(GetProcAddress(library.m_module, entryName));
    if (!entry)
        throw InstallError("GetProcAddress() failed: " + DescribeWindowsError(GetLastError()));
    entry();
}

}  // namespace

void RegisterComServer(const std::string& dllPath)
{
    CallRegistrationEntry(dllPath, "DllRegisterServer");
}

void UnregisterComServer(const std::string& dllPath)
{
    CallRegistrationEntry(dllPath, "DllUnregisterServer");
}

ComServerStep::ComServerStep(Transaction& transaction, const std::string& dllPath)
    : TransactionStep(transaction), m_path(dllPath)
{
    ConsoleLine("Registering server " + m_path);
    // The change is announced before the attempt, so a partly written registration is already
    // known to the transaction.
    transaction.WillChange(UninstallActionKind::ComServer, m_path);
    try {
        RegisterComServer(m_path);
    } catch (const InstallError& e) {
        const std::string reason = e.what();
        FailureMessages messages;
        messages.question = "Warning: server '" + m_path + "' registration failed.\nReason: " + reason +
                            "\nDo you want to continue with the installation anyway?";
        messages.caption = "Server Registration Failed";
        messages.cancelReason = "server registration failed";
        messages.warningLine =
            "Warning: server " + m_path + " registration failed: " + reason;
        messages.abortLine =
            "Server " + m_path + " registration failed: " + reason + ", aborting";
        // If FailurePolicy returns instead of ending the installation, execution falls through,
        // and the step is recorded and marked done just as on success.
        FailurePolicy(transaction.Params(), messages, ExitComServerFailed);
    }
    transaction.AppendUninstallParam(UninstallActionKind::ComServer, m_path);
    m_done = true;
}

ComServerStep::~ComServerStep()
{
    // Errors are caught inside the lambda, so a failed unregistration is reported and never
    // escapes the destructor.
    RollBack([this] {
        ConsoleLine("Rollback: unregistering previously registered server " + m_path);
        try {
            UnregisterComServer(m_path);
        } catch (const InstallError& e) {
            const std::string reason = e.what();
            ConsoleLine("Unregister server failed: " + reason);
            ShowErrorBoxIfInteractive(
                m_transaction.Params(),
                "Unable to unregister previously registered server '" + m_path + "'.\nReason: " + reason,
                "Unregistering Server Failed");
        }
    });
}
