// The common failure policy of the installation steps, and the boxes the
// steps show through the programs' seam (RiRavLib/MessageBox.h).
//
// A step whose own action failed, and whose failure the installation can
// survive, hands its texts to FailurePolicy: interactive, the user is asked
// and only Yes goes on; unattended with -force, the warning line is printed
// and the installation goes on; otherwise the failure line is printed and
// SilentExit ends the run with the step's exit code.
#pragma once

#include "RiRavLib/MessageBox.h"

#include <string>

struct InstallParams;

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

// The texts of one step's failure, in the ANSI code page like every text
// of the programs; console lines are complete.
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
