/*
 * Implements the shared failure decisions. DecideOnFailure maps the mode and -force to one of
 * three outcomes, and FailurePolicy acts on that outcome with the step's texts and exit code. The
 * two box helpers wrap the programs' message-box seam.
 */
#include "transaction/FailurePolicy.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"

bool AskYesNo(const std::string& question, const std::string& caption)
{
    return ShowMessageBox(question, caption, MessageBoxStyle::IconWarning | MessageBoxStyle::YesNo) ==
           MessageBoxAnswerYes;
}

void ShowErrorBoxIfInteractive(const InstallParams& params, const std::string& text, const std::string& caption)
{
    if (params.interactive)
        ShowMessageBox(text, caption, MessageBoxStyle::IconError | MessageBoxStyle::Ok);
}

FailureDecision DecideOnFailure(bool interactive, bool force)
{
    // -force is an unattended option: an interactive run always asks.
    if (interactive)
        return FailureDecision::AskUser;
    return force ? FailureDecision::WarnAndGoOn : FailureDecision::Abort;
}

void FailurePolicy(const InstallParams& params, const FailureMessages& messages, int exitCode)
{
    // A refused question and Abort both throw SilentExit with the same exitCode, and only the
    // console line differs.
    switch (DecideOnFailure(params.interactive, params.force)) {
    case FailureDecision::AskUser:
        if (AskYesNo(messages.question, messages.caption))
            return;
        ConsoleLine("Installation canceled by user (" + messages.cancelReason + ")");
        throw SilentExit{exitCode};
    case FailureDecision::WarnAndGoOn:
        ConsoleLine(messages.warningLine);
        return;
    case FailureDecision::Abort:
        break;
    }
    ConsoleLine(messages.abortLine);
    throw SilentExit{exitCode};
}
