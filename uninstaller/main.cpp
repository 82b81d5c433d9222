// Stand-in for the product's uninstaller, carried by the installer as
// resource ("BINARY", 110) and installed as "uninst.exe". It does not remove
// anything yet: it only appends its command line to "uninst.log" beside
// itself and reports success (exit code 0), which is all the installer
// relies on when it replaces an existing site. The real uninstaller replays
// the uninstall-parameter string and answers through the shared section.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main()
{
    char path[MAX_PATH * 2];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path - 1);
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    char log[sizeof path + 16];
    if (char* slash = std::strrchr(path, '\\'))
        std::snprintf(log, sizeof log, "%.*s\\uninst.log", static_cast<int>(slash - path), path);
    else
        std::snprintf(log, sizeof log, "uninst.log");
    if (std::FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s\r\n", GetCommandLineA());
        std::fclose(f);
    }
    return 0;
}
