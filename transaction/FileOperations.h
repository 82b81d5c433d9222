// File operations shared by the file steps and the package writer.
#pragma once

#include "context/UninstallRecord.h"

#include <string>

class Transaction;
struct InstallParams;

// Whether FindFirstFileA finds an entry of that path: how the file and
// directory steps tell that their target existed before them.
bool PathExists(const std::string& path);

// How a written file is removed: -delMainFile when the path is the main
// executable (ignoring case), else -delFile.
UninstallActionKind FileDeleteKind(const Transaction& transaction, const std::string& path);

// Records a written file for uninstallation, as FileDeleteKind names it.
void AppendFileDeleteParam(Transaction& transaction, const std::string& path);

// Asks (interactive) or decides (unattended, -force) whether an existing
// target file may be overwritten; throws SilentExit{104} when not.
void ConfirmOverwrite(const InstallParams& params, const std::string& path);

// A target file that is a link to another place (a symbolic link: a reparse
// point; or one name of a file that has others, a hard link) is deleted as
// a link, so that the file written next is a new one and nothing is written
// through to where the link leads. A link to a folder is left for the
// writing to fail on. Throws InstallError "Error creating target
// installation file '<path>' - DeleteFile() failed with the following
// error: " + the system's reason.
void RemoveLinkInTheWay(const std::string& path);

// What the undo of a created file, shortcut or directory says, each text as
// it is printed or shown; the path and the system's reason are added where
// the comments say.
struct RemovalTexts {
    std::string rollbackLine;          // printed first, as it stands
    std::string failureLine;           // + the system's reason
    std::string boxNote;               // the box's last line
    std::string boxCaption;
    std::string schedulingLine;        // before the deletion is scheduled
    std::string schedulingFailedLine;  // when it cannot be
};

enum class RemovalKind { File, Directory };

// An undo that removes what the installation created: prints the rollback
// line and removes the file or (empty) directory; when that fails, reports
// it (a box "Unable to remove previously created '<path>'" in interactive
// mode) and schedules the removal for the next reboot. Never throws.
void RemoveOrScheduleOnReboot(const InstallParams& params, RemovalKind kind, const std::string& path,
                              const RemovalTexts& texts);

// The undo of a created file, with the file texts. Never throws.
void RemoveCreatedFile(const InstallParams& params, const std::string& path);
