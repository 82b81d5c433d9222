// ShortcutInfo: prints what a shell shortcut (.lnk) holds, read back through
// the shell's own link object, so that the demo and people can see exactly
// what an installation put into the Start menu.
//
//   ShortcutInfo file.lnk [file.lnk ...]
//
// For each file: its path, then "  target: ", "  arguments: ",
// "  working directory: ", "  description: " and "  icon: <file>,<index>"
// lines. Exit code 0 when every file could be read, else 1.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>

namespace {

bool PrintShortcut(const char* path)
{
    std::printf("%s\n", path);
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        std::printf("  (the shell link object is not available)\n");
        return false;
    }
    IPersistFile* file = nullptr;
    bool ok = false;
    wchar_t widePath[MAX_PATH * 2];
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH * 2) > 0 &&
        SUCCEEDED(file->Load(widePath, STGM_READ))) {
        char text[MAX_PATH * 4];
        int index = 0;
        text[0] = '\0';
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        std::printf("  target: %s\n", text);
        text[0] = '\0';
        link->GetArguments(text, sizeof text);
        std::printf("  arguments: %s\n", text);
        text[0] = '\0';
        link->GetWorkingDirectory(text, sizeof text);
        std::printf("  working directory: %s\n", text);
        text[0] = '\0';
        link->GetDescription(text, sizeof text);
        std::printf("  description: %s\n", text);
        text[0] = '\0';
        link->GetIconLocation(text, sizeof text, &index);
        std::printf("  icon: %s,%d\n", text, index);
        ok = true;
    } else {
        std::printf("  (cannot be read)\n");
    }
    if (file)
        file->Release();
    link->Release();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ShortcutInfo file.lnk [file.lnk ...]\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool allRead = true;
    for (int i = 1; i < argc; ++i)
        allRead = PrintShortcut(argv[i]) && allRead;
    CoUninitialize();
    return allRead ? 0 : 1;
}
