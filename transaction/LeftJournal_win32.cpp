// The reading of a journal that a run has left (transaction/JournalFile.h),
// for the uninstaller; the installer, which writes journals, only asks
// whether one is there.
#include "transaction/JournalFile.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"

#include <windows.h>

namespace {

// A journal of this product is a few kilobytes; anything much larger is no
// journal of it.
const DWORD kLargestJournal = 16 * 1024 * 1024;

}  // namespace

LeftJournal ReadLeftJournal(const std::string& site, RunJournal& journal, std::string& why)
{
    const std::string path = JournalPath(site);
    // Sharing only reading: a running installation, which writes its
    // journal, keeps this open from failing.
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return LeftJournal::None;
        if (error == ERROR_SHARING_VIOLATION)
            return LeftJournal::InUse;
        why = path + ": " + DescribeWindowsError(error);
        return LeftJournal::Unreadable;
    }
    std::string text;
    const DWORD size = GetFileSize(file, nullptr);
    bool read = size != INVALID_FILE_SIZE && size <= kLargestJournal;
    DWORD error = read ? ERROR_SUCCESS : ERROR_FILE_TOO_LARGE;
    if (read) {
        text.resize(size);
        DWORD got = 0;
        read = size == 0 || (ReadFile(file, &text[0], size, &got, nullptr) && got == size);
        if (!read)
            error = GetLastError() ? GetLastError() : ERROR_HANDLE_EOF;
    }
    CloseHandle(file);
    if (!read) {
        why = path + ": " + DescribeWindowsError(error);
        return LeftJournal::Unreadable;
    }
    if (!ReadJournal(text, journal, why)) {
        why = path + ": " + why;
        return LeftJournal::Unreadable;
    }
    if (!journal.site.empty() && !EqualsIgnoreCase(journal.site, site)) {
        why = path + ": it is the journal of " + journal.site;
        return LeftJournal::Unreadable;
    }
    return LeftJournal::Found;
}
