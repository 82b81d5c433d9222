// ShortcutInfo: prints what a shell shortcut (.lnk) holds, read back through
// the shell's own link object, so that the demo and people can see exactly
// what an installation put into the Start menu.
//
//   ShortcutInfo file.lnk [file.lnk ...]
//
// For each file: its path, then "  target: ", "  arguments: ",
// "  working directory: ", "  description: " and "  icon: <file>,<index>"
// lines. Exit code 0 when every file could be read, else 1.
#include "tests/support/ShortcutFileReader_win32.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ShortcutInfo file.lnk [file.lnk ...]\n");
        return 2;
    }
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
        const ShortcutContents read = ReadShortcutFile(argv[i]);
        if (!read.loaded) {
            std::printf("  (cannot be read)\n");
            allRead = false;
            continue;
        }
        std::printf("  target: %s\n", read.target.c_str());
        std::printf("  arguments: %s\n", read.arguments.c_str());
        std::printf("  working directory: %s\n", read.workingDirectory.c_str());
        std::printf("  description: %s\n", read.description.c_str());
        std::printf("  icon: %s,%d\n", read.iconFile.c_str(), read.iconIndex);
    }
    return allRead ? 0 : 1;
}
