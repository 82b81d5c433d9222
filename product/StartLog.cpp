/*
 * Records each start of a sample program, both on standard output and by appending to a
 * started.log file. The log folder comes from VANTREL_SAMPLE_LOG_DIR when that variable is set and
 * non-empty, and otherwise from the temporary folder. ReadEnvironment returns false rather than a
 * truncated value.
 */
#include "product/StartLog.h"

#include <cstdio>
#include <cstring>

namespace {

void LogFolder(char* folder, DWORD size)
{
    if (ReadEnvironment("VANTREL_SAMPLE_LOG_DIR", folder, size) && folder[0] != '\0')
        return;
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    // If the temporary path cannot be had or does not fit, the current directory is used instead.
    if (length == 0 || length >= sizeof temp)
        std::strcpy(temp, ".\\");
    std::snprintf(folder, size, "%sVantrelSampleLog", temp);
}

}  // namespace

bool ReadEnvironment(const char* name, char* value, DWORD size)
{
    DWORD length = GetEnvironmentVariableA(name, value, size);
    // When the buffer is too small, GetEnvironmentVariableA returns the needed size including the
    // NUL, which makes length >= size, so the read counts as failed.
    return length != 0 && length < size;
}

void RecordStart(HMODULE module, const char* what)
{
    char path[MAX_PATH * 2];
    DWORD length = GetModuleFileNameA(module, path, sizeof path - 1);
    // The path is terminated explicitly, so a truncated module path is still a valid string.
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;

    std::printf("%s: %s\n", name, what);
    std::fflush(stdout);

    char folder[MAX_PATH * 2];
    LogFolder(folder, sizeof folder);
    // The result is ignored: a folder that already exists is just as usable.
    CreateDirectoryA(folder, nullptr);
    char log[sizeof folder + 16];
    std::snprintf(log, sizeof log, "%s\\started.log", folder);
    // The log is opened in binary append mode, so the "\r\n" is written exactly as given and
    // earlier lines are kept.
    if (std::FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s: %s\r\n", name, what);
        std::fclose(f);
    }
}
