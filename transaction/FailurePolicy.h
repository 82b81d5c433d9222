// The common failure policy of the installation steps, and the seam through
// which the installer shows its message boxes.
//
// A step whose own action failed, and whose failure the installation can
// survive, hands its texts to FailurePolicy: interactive, the user is asked
// and only Yes goes on; unattended with -force, the warning line is printed
// and the installation goes on; otherwise the failure line is printed and
// SilentExit ends the run with the step's exit code.
#pragma once

#include <functional>
#include <string>

struct InstallParams;

// Message box styles and the Yes answer, with the system's values, so that
// code without <windows.h> can ask questions.
namespace MessageBoxStyle {
constexpr unsigned int Ok = 0x0;               // MB_OK
constexpr unsigned int YesNo = 0x4;            // MB_YESNO
constexpr unsigned int IconError = 0x10;       // MB_ICONERROR
constexpr unsigned int IconWarning = 0x30;     // MB_ICONWARNING
constexpr unsigned int IconInformation = 0x40; // MB_ICONINFORMATION
constexpr unsigned int DefaultButton2 = 0x100; // MB_DEFBUTTON2
}  // namespace MessageBoxStyle
constexpr int MessageBoxAnswerYes = 6;         // IDYES

// Shows a box and returns the button pressed (IDYES, IDNO, IDOK, ...).
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned int style)>;

// Every box of the installer goes through here. The installer's handler is
// MessageBoxA with no owner window; the host build has no boxes and answers 0.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned int style);

// Replaces the handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// For tests: a handler that is in force for one scope.
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler)
        : m_previous(SetMessageBoxHandler(std::move(handler))) {}
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(m_previous)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

// A question with the warning icon, Yes and No; true only for Yes.
bool AskYesNo(const std::string& question, const std::string& caption);

// In interactive mode an error box with an OK button; unattended, nothing,
// since an unattended run must never block.
void ShowErrorBoxIfInteractive(const InstallParams& params, const std::string& text, const std::string& caption);

enum class FailureDecision {
    AskUser,         // interactive
    WarnAndGoOn,     // unattended with -force
    Abort            // unattended without -force
};

FailureDecision DecideOnFailure(bool interactive, bool force);

// The texts of one step's failure. Console lines are complete, with their
// paths and system texts already converted by ToConsoleText; the question
// and caption are shown unconverted.
struct FailureMessages {
    std::string question;      // box text, interactive only
    std::string caption;       // box caption
    std::string cancelReason;  // "Installation canceled by user (" + this + ")"
    std::string warningLine;   // -force; begins with "Warning: "
    std::string abortLine;     // unattended without -force; ends with ", aborting"
};

// Returns when the installation goes on; otherwise prints what is to be
// printed and throws SilentExit{exitCode}. Mode and -force come from the
// run's parameters.
void FailurePolicy(const InstallParams& params, const FailureMessages& messages, int exitCode);
