// InstallerPilot - goes through an interactive installation the way a person
// does, for the end-to-end tests: finds the installer's dialog and its
// message boxes by their captions, reads what they show, and clicks and
// types into them. It only knows what a person sees: captions, labels and
// button texts.
//
//   InstallerPilot.exe [--pid=N] [--timeout=S] <step>...
//
// Steps, run in order; each waits up to S seconds (default 60) for its window:
//   dialog=<caption>         the dialog to work in from now on (a visible
//                            top-level "#32770" window with that caption)
//   show                     prints the dialog's visible controls, one per
//                            line: "<class> <x|o|-> <enabled|disabled> <text>"
//                            (of a text of several lines the first)
//                            (x checked, o unchecked, - neither a check box
//                            nor a radio button); a list's rows follow its
//                            line, one each: "  row: <column 1> | <column 2>"
//   layout                   prints the dialog's client size, "client <w> <h>",
//                            then each visible control's place in it, one per
//                            line: "<id> <class> <left> <top> <right> <bottom>"
//                            in pixels of the screen (the pilot sees the screen
//                            as it is, not scaled to 96 DPI)
//   click=<text>             clicks the dialog's button, check box or radio
//                            button whose text is exactly <text>
//   link=<text>              clicks the link (a static text) that reads <text>,
//                            on its first letters, where a link is hot
//   type=<label>=<text>      types <text> into the edit box that follows the
//                            label <label>, replacing what it holds
//   answer=<caption>=<button>
//                            waits for a message box with that caption,
//                            prints "box: <caption>: <its message>" and
//                            clicks the button ("OK", "&Yes", "&No")
//   close                    closes the dialog with its close box
//   gone                     waits until the dialog has closed
//
// Exit codes: 0 every step done; 1 a window did not appear in time; 2 no
// such control; 3 a window stayed open or a typed text did not arrive;
// 64 bad command line. The step that failed is printed to standard error,
// and the dialog, when one is open, is closed.
#include <windows.h>
#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD g_pid = 0;
DWORD g_deadline = 0;
HWND g_dialog = nullptr;

bool TimeLeft()
{
    return static_cast<LONG>(g_deadline - GetTickCount()) > 0;
}

// Asked of the control itself: the text the system keeps for a window of
// another process is not an edit box's current text.
std::string WindowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) || length == 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::string ClassName(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct TopLevelSearch {
    std::string caption;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    if (!IsWindowVisible(window) || ClassName(window) != "#32770" || WindowText(window) != search->caption)
        return TRUE;
    if (g_pid != 0) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != g_pid)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND WaitForTopLevel(const std::string& caption)
{
    TopLevelSearch search = {caption, nullptr};
    for (;;) {
        EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            // The window may still be filling its controls when it first shows.
            Sleep(300);
            return search.found;
        }
        if (!TimeLeft())
            return nullptr;
        Sleep(100);
    }
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

HWND ChildWithText(HWND parent, const std::string& text)
{
    for (HWND child : Children(parent)) {
        if (WindowText(child) == text)
            return child;
    }
    return nullptr;
}

bool IsButton(HWND window)
{
    return lstrcmpiA(ClassName(window).c_str(), "Button") == 0;
}

std::string CheckState(HWND window)
{
    if (!IsButton(window))
        return "-";
    const LONG kind = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    if (kind != BS_AUTOCHECKBOX && kind != BS_CHECKBOX && kind != BS_AUTORADIOBUTTON && kind != BS_RADIOBUTTON)
        return "-";
    DWORD_PTR state = 0;
    SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED ? "x" : "o";
}

// The texts of a list view's row, read in the dialog's process: the item
// and its text buffer must lie where the list can write them.
std::string RowText(HWND list, HANDLE process, char* remote, int row)
{
    const int kTextSize = 512;
    std::string text;
    for (int column = 0; column < 2; ++column) {
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = remote + sizeof item;
        item.cchTextMax = kTextSize;
        char cell[kTextSize] = {};
        DWORD_PTR length = 0;
        if (!WriteProcessMemory(process, remote, &item, sizeof item, nullptr) ||
            !SendMessageTimeoutA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                 5000, &length) ||
            !ReadProcessMemory(process, remote + sizeof item, cell, kTextSize - 1, nullptr))
            return text + "(unreadable)";
        text += (column ? " | " : "") + std::string(cell);
    }
    return text;
}

void ShowRows(HWND list)
{
    DWORD_PTR count = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return;
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + 512, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    for (int row = 0; remote && row < static_cast<int>(count); ++row)
        std::printf("  row: %s\n", RowText(list, process, remote, row).c_str());
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

void Show()
{
    for (HWND child : Children(g_dialog)) {
        if (!IsWindowVisible(child))
            continue;
        // A long text (the licence) by its first line only.
        std::string text = WindowText(child);
        text = text.substr(0, text.find_first_of("\r\n"));
        std::printf("%s %s %s %s\n", ClassName(child).c_str(), CheckState(child).c_str(),
                    IsWindowEnabled(child) ? "enabled" : "disabled", text.c_str());
        if (lstrcmpiA(ClassName(child).c_str(), WC_LISTVIEWA) == 0)
            ShowRows(child);
    }
}

void Layout()
{
    RECT client = {};
    GetClientRect(g_dialog, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    for (HWND child : Children(g_dialog)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r = {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, g_dialog, reinterpret_cast<POINT*>(&r), 2);
        std::printf("%d %s %ld %ld %ld %ld\n", GetDlgCtrlID(child), ClassName(child).c_str(), r.left, r.top, r.right,
                    r.bottom);
    }
}

int Click(const std::string& text)
{
    HWND button = ChildWithText(g_dialog, text);
    if (!button || !IsButton(button))
        return 2;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
}

int ClickLink(const std::string& text)
{
    HWND link = ChildWithText(g_dialog, text);
    if (!link || lstrcmpiA(ClassName(link).c_str(), "Static") != 0)
        return 2;
    RECT client = {};
    GetClientRect(link, &client);
    const LPARAM point = MAKELPARAM(3, client.bottom / 2);
    PostMessageA(link, WM_MOUSEMOVE, 0, point);
    PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(link, WM_LBUTTONUP, 0, point);
    return 0;
}

// The box after the label in the dialog's order, as the eye goes from the
// label to the box beside it.
int Type(const std::string& label, const std::string& text)
{
    HWND labelWindow = ChildWithText(g_dialog, label);
    if (!labelWindow)
        return 2;
    HWND box = GetWindow(labelWindow, GW_HWNDNEXT);
    if (!box || lstrcmpiA(ClassName(box).c_str(), "Edit") != 0)
        return 2;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(box, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 5000, &result);
    if (text.empty())
        PostMessageA(box, WM_CHAR, '\b', 1);
    for (char c : text)
        PostMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 1);
    while (WindowText(box) != text) {
        if (!TimeLeft())
            return 3;
        Sleep(50);
    }
    return 0;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM param)
{
    if (lstrcmpiA(ClassName(child).c_str(), "Static") == 0) {
        const std::string text = WindowText(child);
        if (!text.empty()) {
            auto* message = reinterpret_cast<std::string*>(param);
            *message += text;
        }
    }
    return TRUE;
}

int Answer(const std::string& caption, const std::string& button)
{
    HWND box = WaitForTopLevel(caption);
    if (!box)
        return 1;
    std::string message;
    EnumChildWindows(box, &CollectStatic, reinterpret_cast<LPARAM>(&message));
    std::printf("box: %s: %s\n", caption.c_str(), message.c_str());
    std::fflush(stdout);
    HWND target = ChildWithText(box, button);
    if (!target || !IsButton(target))
        return 2;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(target, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    while (IsWindow(box)) {
        if (!TimeLeft())
            return 3;
        Sleep(100);
    }
    return 0;
}

int Gone()
{
    while (IsWindow(g_dialog)) {
        if (!TimeLeft())
            return 3;
        Sleep(100);
    }
    return 0;
}

// "name=rest": the text after the first '=' of the step.
bool StepArgument(const std::string& step, const char* name, std::string& rest)
{
    const size_t length = std::strlen(name);
    if (step.compare(0, length, name) != 0 || step.size() <= length || step[length] != '=')
        return false;
    rest = step.substr(length + 1);
    return true;
}

// "<first>=<second>", cut at the last '=' (captions and labels may hold one,
// button texts and typed folders do not).
bool SplitPair(const std::string& text, std::string& first, std::string& second)
{
    const size_t cut = text.rfind('=');
    if (cut == std::string::npos)
        return false;
    first = text.substr(0, cut);
    second = text.substr(cut + 1);
    return true;
}

int RunStep(const std::string& step)
{
    std::string arg, first, second;
    if (StepArgument(step, "dialog", arg)) {
        g_dialog = WaitForTopLevel(arg);
        return g_dialog ? 0 : 1;
    }
    if (step == "show" || step == "layout" || step == "gone" || step == "close" || step.compare(0, 6, "click=") == 0 ||
        step.compare(0, 5, "link=") == 0 || step.compare(0, 5, "type=") == 0) {
        if (!g_dialog)
            return 64;
    }
    if (step == "show") {
        Show();
        return 0;
    }
    if (step == "layout") {
        Layout();
        return 0;
    }
    if (step == "gone")
        return Gone();
    if (step == "close") {
        // What the close box sends.
        PostMessageA(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (StepArgument(step, "click", arg))
        return Click(arg);
    if (StepArgument(step, "link", arg))
        return ClickLink(arg);
    if (StepArgument(step, "type", arg)) {
        // The label ends at its first '=': typed folders may not hold one.
        const size_t cut = arg.find('=');
        if (cut == std::string::npos)
            return 64;
        return Type(arg.substr(0, cut), arg.substr(cut + 1));
    }
    if (StepArgument(step, "answer", arg) && SplitPair(arg, first, second))
        return Answer(first, second);
    return 64;
}

}  // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    // Aware of the screen's DPI as the installer is, so that the places it
    // reads are the installer's own and not scaled to 96 DPI on the way
    // (the call exists from Vista on).
    using SetAwareFn = BOOL(WINAPI*)();
    if (auto setAware = reinterpret_cast<SetAwareFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware"))))
        setAware();
    long timeoutSeconds = 60;
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pid=", 6) == 0) {
            g_pid = std::strtoul(argv[i] + 6, nullptr, 10);
        } else if (std::strncmp(argv[i], "--timeout=", 10) == 0) {
            timeoutSeconds = std::strtol(argv[i] + 10, nullptr, 10);
            if (timeoutSeconds <= 0)
                return 64;
        } else {
            steps.push_back(argv[i]);
        }
    }
    if (steps.empty()) {
        std::fprintf(stderr, "usage: InstallerPilot [--pid=N] [--timeout=S] <step>...\n");
        return 64;
    }
    for (const std::string& step : steps) {
        g_deadline = GetTickCount() + static_cast<DWORD>(timeoutSeconds) * 1000;
        const int result = RunStep(step);
        std::fflush(stdout);
        if (result != 0) {
            std::fprintf(stderr, "step '%s' failed with %d\n", step.c_str(), result);
            // The installer is not left waiting for a person who gave up.
            if (g_dialog && IsWindow(g_dialog))
                PostMessageA(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return result;
        }
    }
    return 0;
}
