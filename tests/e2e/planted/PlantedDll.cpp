// A library that tells when it is loaded: planted under the names of system
// libraries beside the installer, in the current directory and in the
// temporary folder, it appends its own path and a line break to the file
// named by VANTREL_PLANTED_LOG the moment any process loads it. The tests
// want that file to stay empty. Plain kernel32 calls only, so that loading
// it needs nothing that could itself be planted.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char logPath[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("VANTREL_PLANTED_LOG", logPath, sizeof logPath);
    if (length == 0 || length >= sizeof logPath)
        return TRUE;
    char line[MAX_PATH + 2] = {};
    DWORD size = GetModuleFileNameA(module, line, MAX_PATH);
    line[size++] = '\r';
    line[size++] = '\n';
    HANDLE log = CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(log, line, size, &written, nullptr);
        CloseHandle(log);
    }
    // Loaded in place of a system library it lacks the entry points of; it
    // stays loaded just long enough to be seen.
    return TRUE;
}
