// Starting the programs the installer hands work to, and waiting for them.
#pragma once

#include <cstdint>
#include <string>

// Starts the command line (CreateProcessA, no application name) and waits
// without a time limit for its exit code. A process whose exit code cannot be
// read, or reads as STILL_ACTIVE, is terminated and 259 returned. Throws
// InstallError "CreateProcess() failed: " + the system text when it cannot start.
unsigned long RunProcessAndWait(const std::string& commandLine, bool inheritHandles, bool detached);

// The command line an uninstaller is started with: its own command line, then
// " -unat -result=<section> -done=<event>", the two inherited handle values
// in lower-case hexadecimal without prefix.
std::string UninstallerCommandLine(const std::string& commandLine, std::uintptr_t sectionHandle,
                                   std::uintptr_t eventHandle);

// What the result section holds until an uninstaller writes its result. No
// uninstaller reports it, so a completion signalled without a result is
// never read as success (the section would otherwise hold 0).
constexpr unsigned long kNoUninstallResult = 0xFFFFFFFFUL;

// Runs an uninstaller unattended and returns its result code. The uninstaller
// inherits a 4-byte shared section and a manual-reset event; when it exits
// with 1 it has handed its work to a relaunched copy of itself, which writes
// the real result into the section and then signals the event. Throws
// InstallError when the section, its view or the event cannot be made, and
// as RunProcessAndWait.
//
// It never waits for a copy that can no longer report: every process of the
// removal inherits one end of a pipe and holds it until it ends, so once the
// last of them is gone without the event signalled (ended from outside, or
// a fault that skipped its handlers) the pipe reads as broken, and the run
// fails with AException. So does a signal without a written result.
unsigned long RunUninstallerAndWait(const std::string& commandLine);
