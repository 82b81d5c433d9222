// The file operations that touch the file system.
#include "transaction/FileOperations.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/WinError.h"
#include "transaction/FailurePolicy.h"
#include "transaction/RebootDeletion.h"

#include <windows.h>

bool PathExists(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

void RemoveOrScheduleOnReboot(const InstallParams& params, RemovalKind kind, const std::string& path,
                              const RemovalTexts& texts)
{
    // Runs in destructors during unwinding: nothing may escape.
    try {
        ConsoleLine(texts.rollbackLine);
        const BOOL removed =
            kind == RemovalKind::Directory ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
        if (removed)
            return;
        const std::string reason = WinErrorMessage(GetLastError());
        ConsoleLine(texts.failureLine + reason);
        ShowErrorBoxIfInteractive(params,
                                  "Unable to remove previously created '" + path + "'.\nReason: " + reason + "\n" +
                                      texts.boxNote,
                                  texts.boxCaption);
        ConsoleLine(texts.schedulingLine);
        if (!ScheduleDeleteOnReboot(path))
            ConsoleLine(texts.schedulingFailedLine);
    } catch (...) {
    }
}

void RemoveCreatedFile(const InstallParams& params, const std::string& path)
{
    try {
        RemovalTexts texts;
        texts.rollbackLine = "Rollback: removing previously created " + path;
        texts.failureLine = "File deletion failed: ";
        texts.boxNote = "The file will be scheduled for deletion on reboot.";
        texts.boxCaption = "File Deletion Failed";
        texts.schedulingLine = "Scheduling file deletion on reboot";
        texts.schedulingFailedLine = "Scheduling file deletion failed";
        RemoveOrScheduleOnReboot(params, RemovalKind::File, path, texts);
    } catch (...) {
    }
}
