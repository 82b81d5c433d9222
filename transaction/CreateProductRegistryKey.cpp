/*
 * Turns a failed creation or access-control update of the maker's registry key into a message and
 * decides whether the installation may go on. Interactive runs show a box, with a Yes/No question
 * only for a user who may be an administrator. Unattended runs print one line and go on only for a
 * possible administrator with -force.
 */
#include "transaction/CreateProductRegistryKey.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

// Each ending is tried once, in this order. So "Access is denied.\r\n" loses '\n', then '\r', then
// '.', leaving "Access is denied".
std::string ProductKeyFailureReason(const std::string& exceptionText)
{
    // The reason goes into a sentence of its own that ends with ".\n" or ";".
    std::string reason = exceptionText;
    for (char ending : {'\n', '\r', '.'}) {
        if (!reason.empty() && reason.back() == ending)
            reason.pop_back();
    }
    return reason;
}

void ReportProductKeyFailure(const InstallParams& params, const ProductKeyFailure& failure)
{
    if (params.interactive) {
        // The created flag tells which of the two operations failed.
        std::string text = failure.created ? "Setting access control for Corvane registry key failed.\n"
                                           : "Creating Corvane registry key failed.\n";
        text += failure.reason + ".\n";
        // The hint is left out only when the token is known to be in Administrators. A Power User
        // is pointed to Administrator, and anyone else to Power User.
        if (!failure.adminForHint)
            text += failure.powerUser ? "Try running installer as Administrator.\n"
                                      : "Try running installer as Power User.\n";
        const char* caption = "Creating Corvane Registry Key Failed";
        if (!failure.adminForDecision) {
            // Only an administrator may go on: the others get no question.
            ShowMessageBox(text, caption, MessageBoxStyle::IconWarning | MessageBoxStyle::Ok);
            throw SilentExit{ExitProductKeyFailed};
        }
        text += "Continuing installation is not recommended. Do you want to continue anyway?";
        if (AskYesNo(text, caption))
            return;
        ConsoleLine("Installation canceled by user (creating registry key failed)");
        throw SilentExit{ExitProductKeyFailed};
    }

    // Unattended runs never ask, so even an administrator without -force aborts.
    const bool goOn = failure.adminForDecision && params.force;
    std::string line = goOn ? "Warning: " : "";
    line += failure.created ? "Setting access control for Corvane registry key failed; "
                            : "Creating Corvane registry key failed; ";
    line += failure.reason;
    if (!failure.adminForHint)
        line += failure.powerUser ? "; try running installer as Administrator" : "; try running installer as Power User";
    if (goOn) {
        ConsoleLine(line);
        return;
    }
    ConsoleLine(line + ", aborting");
    throw SilentExit{ExitProductKeyFailed};
}
