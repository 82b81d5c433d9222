// The file operations that touch the file system.
#include "transaction/FileOperations.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/FileHandle.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "transaction/FailurePolicy.h"
#include "transaction/RebootDeletion.h"

#include <windows.h>

// Any entry counts, file or directory, so a folder at a file's target also reads as existing. The
// search handle is opened only to learn that, and is closed at once.
bool PathExists(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

void RemoveLinkInTheWay(const std::string& path)
{
    const std::wstring target = WideFromAnsi(path);
    // The attributes of the name itself: a symbolic link is not followed.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A missing target has nothing in the way, so nothing is deleted.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A file that is not a reparse point may still be one of several names. Its link count is read
    // from a handle on the name itself. If the open or the read fails, the file is treated as no
    // link and kept.
    if (!link) {
        const FileHandle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        link = file.IsValid() && GetFileInformationByHandle(file.Get(), &info) && info.nNumberOfLinks > 1;
    }
    if (link && !DeleteFileW(target.c_str())) {
        // The error code is taken before the message is built, since the string work could change
        // the last error.
        const DWORD error = GetLastError();
        throw InstallError("Error creating target installation file '" + path +
                           "' - DeleteFile() failed with the following error: " + DescribeWindowsError(error));
    }
}

void RemoveOrScheduleOnReboot(const InstallParams& params, RemovalKind kind, const std::string& path,
                              const RemovalTexts& texts)
{
    // Runs in destructors during unwinding: nothing may escape.
    try {
        ConsoleLine(texts.rollbackLine);
        // RemoveDirectoryA only removes an empty directory, so a created directory that now holds
        // other files fails here and goes to the reboot schedule.
        const BOOL removed =
            kind == RemovalKind::Directory ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
        if (removed)
            return;
        // Read right after the failed call; the same text goes to the console line and to the box.
        const std::string reason = WinErrorMessage(GetLastError());
        ConsoleLine(texts.failureLine + reason);
        ShowErrorBoxIfInteractive(params,
                                  "Unable to remove previously created '" + path + "'.\nReason: " + reason + "\n" +
                                      texts.boxNote,
                                  texts.boxCaption);
        // Printed before the scheduling, so a failed scheduling shows both lines.
        ConsoleLine(texts.schedulingLine);
        if (!ScheduleDeleteOnReboot(path))
            ConsoleLine(texts.schedulingFailedLine);
    } catch (...) {
    }
}

void RemoveCreatedFile(const InstallParams& params, const std::string& path)
{
    // RemoveOrScheduleOnReboot already catches everything; this try also covers building the
    // texts, whose string allocations could throw.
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
