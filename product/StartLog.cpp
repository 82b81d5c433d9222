#include "product/StartLog.h"

#include <cstdio>
#include <cstring>

// Plain C library only: the sample programs stay small, and so does the
// package that carries them.
void RecordStart(HMODULE module, const char* what)
{
    char path[MAX_PATH * 2];
    DWORD length = GetModuleFileNameA(module, path, sizeof path - 1);
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;

    std::printf("%s: %s\n", name, what);
    std::fflush(stdout);

    char log[sizeof path + 16];
    if (slash)
        std::snprintf(log, sizeof log, "%.*s\\started.log", static_cast<int>(slash - path), path);
    else
        std::snprintf(log, sizeof log, "started.log");
    if (std::FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s: %s\r\n", name, what);
        std::fclose(f);
    }
}
