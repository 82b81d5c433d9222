// The sample product's programs record how they were started, so that tests
// can read back the exact command lines the installer used.
//
// The record goes to "started.log" in the folder named by the environment
// variable VANTREL_SAMPLE_LOG_DIR, by default "VantrelSampleLog" in the
// temporary folder (created when missing). Never into the install
// directory: no uninstall token names such a file, and the directory could
// never be removed cleanly.
//
// Plain C library only, here and in the programs: the sample stays small,
// and so does the package that carries it.
#pragma once

#include <windows.h>

// Appends "<file name of module>: <what>" and a line break to the log, and
// prints the same line to standard output.
void RecordStart(HMODULE module, const char* what);

// Copies the value of an environment variable into the buffer; false when it
// is not set or does not fit. Reads the process's current environment, not
// the C library's copy taken at start-up, which a DLL's host may have
// changed since.
bool ReadEnvironment(const char* name, char* value, DWORD size);
