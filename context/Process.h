// Starting the programs the installer hands work to, and waiting for them.
#pragma once

#include <string>

// Starts the command line (CreateProcessA, no application name) and waits
// without a time limit for its exit code. A process whose exit code cannot be
// read, or reads as STILL_ACTIVE, is terminated and 259 returned. Throws
// InstallError "CreateProcess() failed: " + the system text when it cannot start.
unsigned long RunProcessAndWait(const std::string& commandLine, bool inheritHandles, bool detached);
