// Writes its own command line to the file named by the environment variable
// VANTREL_TEST_COMMAND_LOG, then exits.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    const char* log = std::getenv("VANTREL_TEST_COMMAND_LOG");
    if (!log)
        return 1;
    // Written under another name and renamed, so that a reader never sees
    // half a line.
    char partial[MAX_PATH + 8];
    std::snprintf(partial, sizeof partial, "%s.part", log);
    std::FILE* f = std::fopen(partial, "wb");
    if (!f)
        return 2;
    const char* line = GetCommandLineA();
    std::fwrite(line, 1, std::strlen(line), f);
    std::fclose(f);
    return MoveFileA(partial, log) ? 0 : 3;
}
