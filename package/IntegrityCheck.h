// The installer's refusal to run from a damaged file.
#pragma once

struct InstallParams;

// Verifies the installer's own executable against the digest stored in it.
// On a mismatch (or an unstamped file) prints the three-line notice, shows it
// in a message box in interactive mode, and throws SilentExit{90}. A file that
// cannot be read raises ConsistencyErr, which is left to the top level.
void CheckInstallerIntegrity(const InstallParams& params);
