// File operations shared by the file steps and the package writer.
#pragma once

#include <string>

// Whether FindFirstFileA finds an entry of that path: how the file and
// directory steps tell that their target existed before them.
bool PathExists(const std::string& path);

// Records a written file for uninstallation: -delMainFile when the path is
// the main executable (ignoring case), else -delFile.
void AppendFileDeleteParam(const std::string& path);

// Asks (interactive) or decides (unattended, -force) whether an existing
// target file may be overwritten; throws SilentExit{104} when not.
void ConfirmOverwrite(const std::string& path);

// The undo of a created file: prints the rollback line, deletes the file, and
// when that fails reports it and schedules the deletion for the next reboot.
// Never throws.
void RemoveCreatedFile(const std::string& path);
