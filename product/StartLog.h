// The sample product's programs only record how the installer started them,
// so that tests can read back the exact command lines the installer used.
#pragma once

#include <windows.h>

// Appends "<file name of module>: <what>" and a line break to "started.log"
// in the module's own folder, and prints the same line to standard output.
void RecordStart(HMODULE module, const char* what);
