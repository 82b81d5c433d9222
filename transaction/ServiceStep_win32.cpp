/*
 * Registers the product's service by running its executable with "-service" and undoes that by
 * running it with "/unregserver". Both runs go through RunExecutable, which turns an exit code or
 * a start failure into a reason text; an empty text means success. The constructor records the
 * uninstall token and the change before running. It then either marks the step done or hands the
 * reason to the failure policy. The destructor's rollback unregisters and only reports a failure.
 */
#include "transaction/ServiceStep.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/NumberText.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "context/Process.h"
#include "transaction/FailurePolicy.h"

#include <exception>

namespace {

// "Error code 0x" + the code as eight lower-case hexadecimal digits + " received".
std::string ExitCodeReason(unsigned long exitCode)
{
    // Example: exit code 5 gives "Error code 0x00000005 received".
    return "Error code 0x" + HexText(exitCode, 8) + " received";
}

// Runs the executable with the argument and returns an empty text on exit
// code 0, else the reason of the failure.
std::string RunExecutable(const std::string& path, const char* argument)
{
    try {
        // The path is quoted so that a path with spaces reaches the process as one argument.
        const unsigned long exitCode = RunProcessAndWait("\"" + path + "\" " + argument, true, false);
        return exitCode == 0 ? std::string() : ExitCodeReason(exitCode);
    } catch (const std::exception& e) {
        // A process that cannot be started throws; its text becomes the reason, so callers handle
        // both failures as one kind of text.
        return e.what();
    }
}

}  // namespace

std::string UnregisterService(const std::string& executablePath)
{
    return RunExecutable(executablePath, "/unregserver");
}

ServiceStep::ServiceStep(Transaction& transaction, const std::string& executablePath)
    : TransactionStep(transaction), m_path(executablePath)
{
    ConsoleLine("Registering service " + m_path);
    // Whatever the registration leaves behind, the uninstaller is to try
    // removing it.
    transaction.AppendUninstallParam(UninstallActionKind::Service, m_path);
    transaction.WillChange(UninstallActionKind::Service, m_path);

    const std::string reason = RunExecutable(m_path, "-service");
    if (reason.empty()) {
        // m_done is set only on exit code 0. Every failure returns with it false, whatever the
        // policy decides.
        m_done = true;
        return;
    }
    FailureMessages messages;
    messages.question = "Warning: service '" + m_path + "' registration failed.\n" + reason +
                        "\nDo you want to continue with the installation anyway?\n";
    messages.caption = "Service Registration Failed";
    messages.cancelReason = "service registration failed";
    messages.warningLine =
        "Warning: service " + m_path + " registration failed: " + reason;
    messages.abortLine =
        "Service " + m_path + " registration failed: " + reason + ", aborting";
    // The reason is added to every message, and ExitServiceFailed is the exit code used when the
    // installation stops.
    FailurePolicy(transaction.Params(), messages, ExitServiceFailed);
}

ServiceStep::~ServiceStep()
{
    // A failed unregistration is only written to the console and shown in a box when interactive.
    // The destructor goes on without throwing.
    RollBack([this] {
        ConsoleLine("Rollback: unregistering previously registered service " + m_path);
        const std::string reason = UnregisterService(m_path);
        if (reason.empty())
            return;
        ConsoleLine("Unregistering service failed: " + reason);
        ShowErrorBoxIfInteractive(
            m_transaction.Params(),
            "Unable to unregister previously registered service '" + m_path + "'.\n" + reason + ".\n",
            "Unregistering Service Failed");
    });
}
