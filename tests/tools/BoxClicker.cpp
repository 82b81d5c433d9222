// BoxClicker - answers a message box or dialog of another program, for tests
// that run interactive code paths unattended under Wine (or Windows).
//
//   BoxClicker.exe [--pid=N] [--timeout=S] <caption> <button>
//
// Waits up to S seconds (default 30) for a visible top-level dialog window
// (class "#32770", which every message box has) whose caption is exactly
// <caption> - with --pid, only one that belongs to process N. It then prints
// the text of each of the window's static controls that has one (for a
// message box: its message) to standard output, one per line, clicks the
// button whose text is exactly <button> ("OK", "&Yes", "&No", "Cancel"; the
// ampersand is part of the text) with BM_CLICK, and waits for the window to
// close.
//
// Exit codes: 0 clicked and closed; 1 no such window within the time;
// 2 no such button in it; 3 the window stayed open after the click;
// 64 bad command line.
//
// In the Windows build the program is <build>/tests/tools/BoxClicker.exe; a
// test finds it there (see tests/RiRavLib/helpers/CMakeLists.txt for one way
// to hand the path to a test program).
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    const char* caption;
    DWORD pid;  // 0: any process
    HWND found;
};

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(window, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::string ClassName(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(window) || ClassName(window) != "#32770" || WindowText(window) != search->caption)
        return TRUE;
    if (search->pid != 0) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->pid)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

BOOL CALLBACK PrintStatic(HWND child, LPARAM)
{
    if (lstrcmpiA(ClassName(child).c_str(), "Static") == 0) {
        std::string text = WindowText(child);
        if (!text.empty())
            std::printf("%s\n", text.c_str());
    }
    return TRUE;
}

struct ButtonSearch {
    const char* text;
    HWND found;
};

BOOL CALLBACK MatchButton(HWND child, LPARAM param)
{
    ButtonSearch* search = reinterpret_cast<ButtonSearch*>(param);
    if (lstrcmpiA(ClassName(child).c_str(), "Button") == 0 && WindowText(child) == search->text) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

int Usage()
{
    std::fprintf(stderr, "usage: BoxClicker [--pid=N] [--timeout=S] <caption> <button>\n");
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    // The texts go out byte for byte: a message's own "\r\n" must not grow.
    _setmode(_fileno(stdout), _O_BINARY);
    DWORD pid = 0;
    long timeoutSeconds = 30;
    const char* positional[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pid=", 6) == 0) {
            pid = std::strtoul(argv[i] + 6, nullptr, 10);
        } else if (std::strncmp(argv[i], "--timeout=", 10) == 0) {
            timeoutSeconds = std::strtol(argv[i] + 10, nullptr, 10);
            if (timeoutSeconds <= 0)
                return Usage();
        } else if (count < 2) {
            positional[count++] = argv[i];
        } else {
            return Usage();
        }
    }
    if (count != 2)
        return Usage();

    const DWORD deadline = GetTickCount() + static_cast<DWORD>(timeoutSeconds) * 1000;
    auto timeLeft = [deadline]() { return static_cast<LONG>(deadline - GetTickCount()) > 0; };

    Search search = {positional[0], pid, nullptr};
    for (;;) {
        EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            break;
        if (!timeLeft())
            return 1;
        Sleep(100);
    }
    // The window may still be filling its controls when it first shows.
    Sleep(200);

    EnumChildWindows(search.found, &PrintStatic, 0);
    std::fflush(stdout);

    ButtonSearch button = {positional[1], nullptr};
    EnumChildWindows(search.found, &MatchButton, reinterpret_cast<LPARAM>(&button));
    if (!button.found)
        return 2;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(button.found, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);

    while (IsWindow(search.found)) {
        if (!timeLeft())
            return 3;
        Sleep(100);
    }
    return 0;
}
