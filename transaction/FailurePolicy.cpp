#include "transaction/FailurePolicy.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"

// The platform's own box (MessageBoxA on Windows).
int DefaultMessageBox(const std::string& text, const std::string& caption, unsigned int style);

namespace {

MessageBoxHandler& CurrentHandler()
{
    // A function-local object, so that boxes shown while other globals are
    // still being constructed find a handler.
    static MessageBoxHandler handler = DefaultMessageBox;
    return handler;
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned int style)
{
    MessageBoxHandler& handler = CurrentHandler();
    return handler ? handler(text, caption, style) : DefaultMessageBox(text, caption, style);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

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
