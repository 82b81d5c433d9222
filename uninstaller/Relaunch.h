// The relaunch of an uninstaller started from its install directory, beside
// the hand-off it reports through (ResultHandoff.h). A program cannot delete
// its own file, so such an uninstaller copies itself into a folder of its
// own in the temporary directory and lets the copy do the work; the copy is
// held from its writing until it has started, and runs with the system
// directory as its current one.
#pragma once

#include <windows.h>

#include <string>

// The path of the running program's file in its ANSI form (RiRavLib/
// SystemPath.h); throws InstallError when the system cannot say or the path
// has no ANSI form.
std::string ThisProgramPath();

// Hands the removal of the site to a copy. Given the installer's section and
// event, it passes them on and returns UninstallResultPending at once: the
// copy reports there. Without them it makes its own pair and waits, so that
// whoever started this process still gets the real result; a copy that ends
// without one gives UninstallPartlyFailed and a line saying so.
int RelaunchFromTemporaryCopy(const std::string& site, HANDLE resultSection, HANDLE doneEvent);
