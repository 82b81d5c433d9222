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

void RemoveCreatedFile(const std::string& path)
{
    // Runs in destructors during unwinding: nothing may escape.
    try {
        ConsoleLine("Rollback: removing previously created " + ToConsoleText(path));
        if (DeleteFileA(path.c_str()))
            return;
        const std::string reason = WinErrorMessage(GetLastError());
        ConsoleLine("File deletion failed: " + ToConsoleText(reason));
        ShowErrorBoxIfInteractive("Unable to remove previously created '" + path + "'.\nReason: " + reason +
                                      "\n" + "The file will be scheduled for deletion on reboot.",
                                  "File Deletion Failed");
        ConsoleLine("Scheduling file deletion on reboot");
        if (!ScheduleDeleteOnReboot(path))
            ConsoleLine("Scheduling file deletion failed");
    } catch (...) {
    }
}
