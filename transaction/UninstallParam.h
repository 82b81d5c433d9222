// The uninstall-parameter string of the run: every step appends the tokens of
// what it did, in the order it did it (the format is context/UninstallRecord.h).
#pragma once

#include "context/UninstallRecord.h"

#include <string>

// Appends the action's token to the string of the run, the value exactly as
// given.
void AppendUninstallParam(UninstallActionKind kind, const std::string& value);
