// The installer dialog in a real window under Wine: opened on its own thread
// the way the installer opens it, driven from the test's thread with posted
// mouse and keyboard input, and read back through its controls.
#include "ui/InstallerDialog.h"

#include "duriv/DialogUtilities.h"
#include "ui/InstallerDialogLayout.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

namespace Id = InstallerDialogControl;

const char* const DialogTitle = "Corvane Vantrel 4.10 Installer";
const char* const ContentsTitle = "Corvane Vantrel 4.10 Package Contents";
const char* const ProposedDefault = "C:\\Program Files\\Corvane Vantrel";
const UINT FlushMarker = WM_APP + 0x3A7;

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct WindowSearch {
    const char* title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectByTitle(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (IsWindowVisible(window) && ClassOf(window) == "#32770" && TextOf(window) == search->title)
        search->found.push_back(window);
    return TRUE;
}

// The message hook of the dialog's thread: it signals when the marker that
// Flush posted comes out of the queue, so everything posted before it has
// been handled.
HANDLE g_flushed = nullptr;

LRESULT CALLBACK WatchQueue(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == FlushMarker)
        SetEvent(g_flushed);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// ShowInstallerDialog running on a thread of its own, as it runs on the
// installer's only thread.
class RunningDialog {
public:
    explicit RunningDialog(const InstallerDialogParams& params) : m_params(params)
    {
        // The window system starts on this thread, before the dialog's thread
        // exists. Under Wine the first window call of a process loads the
        // display driver and the system's cursors while it holds the window
        // lock, and that needs the loader lock; the dialog's thread meanwhile
        // loads the rich-text and common-controls libraries, whose start-up
        // registers window classes, needing the window lock, while it holds
        // the loader lock. Begun on both threads at once, each waits for the
        // other for ever. (The installer has one thread and cannot meet this.)
        GetDesktopWindow();
        g_flushed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &RunningDialog::Run, this, 0, &m_threadId);
        for (int i = 0; i < 300 && !m_dialog; ++i) {
            m_dialog = FindThreadWindow(DialogTitle);
            if (!m_dialog)
                Sleep(50);
        }
        if (m_dialog) {
            m_hook = SetWindowsHookExA(WH_GETMESSAGE, &WatchQueue, nullptr, m_threadId);
            Flush();
        }
    }

    ~RunningDialog()
    {
        if (WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT && m_dialog)
            PostMessageA(m_dialog, WM_COMMAND, IDCANCEL, 0);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        CloseHandle(g_flushed);
    }

    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

    HWND dialog() const { return m_dialog; }
    HWND item(int id) const { return GetDlgItem(m_dialog, id); }
    const InstallerDialogParams& params() const { return m_params; }

    // Waits until the dialog has handled everything posted so far.
    void Flush()
    {
        // A dialog that has ended has nothing left to handle.
        if (!PostMessageA(m_dialog, FlushMarker, 0, 0))
            return;
        HANDLE waits[2] = {g_flushed, m_thread};
        ASSERT_NE(WAIT_TIMEOUT, WaitForMultipleObjects(2, waits, FALSE, 30000));
    }

    // The result once the dialog has ended; -100 when it did not end.
    int Result()
    {
        if (WaitForSingleObject(m_thread, 10000) != WAIT_OBJECT_0)
            return -100;
        return m_result;
    }

    // A press and release of the left button at a point of the window.
    void ClickAt(HWND window, int x, int y)
    {
        const LPARAM point = MAKELPARAM(x, y);
        PostMessageA(window, WM_MOUSEMOVE, 0, point);
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageA(window, WM_LBUTTONUP, 0, point);
        Flush();
    }

    void Click(int id)
    {
        RECT r = {};
        GetClientRect(item(id), &r);
        ClickAt(item(id), r.right / 2, r.bottom / 2);
    }

    // Link labels are hot over their text only, which starts at the left,
    // and only once drawn: a person cannot click a link not shown yet.
    void ClickLink(int id)
    {
        RedrawWindow(item(id), nullptr, nullptr, RDW_UPDATENOW);
        RECT r = {};
        GetClientRect(item(id), &r);
        ClickAt(item(id), 3, r.bottom / 2);
    }

    HWND Focus() const
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(m_threadId, &info);
        return info.hwndFocus;
    }

    void Key(UINT key)
    {
        HWND target = Focus();
        PostMessageA(target, WM_KEYDOWN, key, 1);
        if (key == VK_SPACE)
            PostMessageA(target, WM_CHAR, ' ', 1);
        PostMessageA(target, WM_KEYUP, key, 0xC0000001);
        Flush();
    }

    // Replaces what a box holds at once, as pasting does, in UTF-16.
    void Paste(int id, const std::wstring& text)
    {
        SendMessageW(item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Flush();
    }

    // Clicks into a box, erases what it holds with Backspace and types the
    // text, one character at a time.
    void Type(int id, const std::string& text)
    {
        Click(id);
        HWND box = item(id);
        PostMessageA(box, WM_KEYDOWN, VK_END, 1);
        const int length = GetWindowTextLengthA(box);
        for (int i = 0; i < length; ++i)
            PostMessageA(box, WM_CHAR, '\b', 1);
        for (char c : text)
            PostMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 1);
        Flush();
    }

    std::vector<HWND> ThreadWindows(const char* title) const
    {
        WindowSearch search = {title, {}};
        EnumThreadWindows(m_threadId, &CollectByTitle, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND FindThreadWindow(const char* title) const
    {
        std::vector<HWND> found = ThreadWindows(title);
        return found.empty() ? nullptr : found.front();
    }

    DluToPixels Dlu() const
    {
        RECT r = {0, 0, 4, 8};
        MapDialogRect(m_dialog, &r);
        return DluToPixels(r.right, r.bottom);
    }

private:
    static DWORD WINAPI Run(void* param)
    {
        auto* self = static_cast<RunningDialog*>(param);
        self->m_result = ShowInstallerDialog(self->m_params);
        return 0;
    }

    InstallerDialogParams m_params;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HWND m_dialog = nullptr;
    HHOOK m_hook = nullptr;
    int m_result = -1;
};

bool Checked(const RunningDialog& d, int id)
{
    return SendMessageA(d.item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(const RunningDialog& d, int id)
{
    return IsWindowEnabled(d.item(id)) != FALSE;
}

bool Bold(const RunningDialog& d, int id)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(d.item(id), WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    return font && GetObjectA(font, sizeof description, &description) && description.lfWeight == FW_BOLD;
}

// Radio letters as the choice tests write them: R replace, N new, D
// default, M named, a dash for unchecked.
std::string Radios(const RunningDialog& d)
{
    std::string r;
    r += Checked(d, Id::ReplaceSite) ? 'R' : '-';
    r += Checked(d, Id::NewSite) ? 'N' : '-';
    r += Checked(d, Id::NewDefaultSite) ? 'D' : '-';
    r += Checked(d, Id::NewNamedSite) ? 'M' : '-';
    return r;
}

RECT RowRect(const RunningDialog& d, int row)
{
    RECT r = {};
    r.left = LVIR_BOUNDS;
    SendMessageA(d.item(Id::SitesList), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The rows drawn in the highlight colour, read from the screen: the list
// never carries a selection of its own, only the dialog's highlight.
std::vector<int> HighlightedRows(const RunningDialog& d)
{
    HWND list = d.item(Id::SitesList);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<int> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    const int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    HDC dc = GetDC(list);
    for (int row = top; row < count && row < top + perPage; ++row) {
        const RECT r = RowRect(d, row);
        // Just before the first letter of the name, inside the drawn text cell.
        const COLORREF pixel = GetPixel(dc, r.left + 3, (r.top + r.bottom) / 2);
        if (pixel == GetSysColor(COLOR_HIGHLIGHT))
            rows.push_back(row);
    }
    ReleaseDC(list, dc);
    return rows;
}

// A control's rectangle in the dialog's client coordinates.
RECT Placed(const RunningDialog& d, int id)
{
    RECT r = {};
    GetWindowRect(d.item(id), &r);
    MapWindowPoints(nullptr, d.dialog(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT Client(const RunningDialog& d)
{
    RECT r = {};
    GetClientRect(d.dialog(), &r);
    return r;
}

InstallerDialogParams Params(const std::string& installDir, std::vector<SiteInfo> sites, bool acceptEULA)
{
    InstallerDialogParams p;
    p.installDir = installDir;
    p.sites = std::move(sites);
    p.acceptEULA = acceptEULA;
    return p;
}

const std::vector<SiteInfo> FiveSites = {
    {"Vantrel-Alpha", "C:\\Sites\\Vantrel-Alpha", "4.10"},
    {"Vantrel-Beta", "D:\\Servers\\Beta", "4.9"},
    {"Vantrel-Gamma", "C:\\Sites\\Vantrel-Gamma", "4.07"},
    {"Vantrel-Delta", "C:\\Sites\\Vantrel-Delta", "4.10"},
    {"Vantrel-Omega", "E:\\Omega Server", "3.2"},
};

TEST(InstallerDialog, NoSitesOpensOnANewDefaultSiteWithTheListHiddenAndTheLicenceToAccept)
{
    RunningDialog d(Params(ProposedDefault, {}, false));
    ASSERT_TRUE(d.dialog());

    EXPECT_EQ(DialogTitle, TextOf(d.dialog()));
    EXPECT_FALSE(IsWindowVisible(d.item(Id::SitesList)));
    EXPECT_FALSE(Enabled(d, Id::ReplaceSite));
    EXPECT_EQ("-ND-", Radios(d));
    EXPECT_EQ(ProposedDefault, TextOf(d.item(Id::Location)));
    EXPECT_EQ("Install", TextOf(d.item(Id::Install)));
    EXPECT_FALSE(Enabled(d, Id::Install));
    EXPECT_FALSE(Checked(d, Id::LicenceAccepted));
    EXPECT_TRUE(Bold(d, Id::LicenceAccepted));
    EXPECT_FALSE(Bold(d, Id::Install));
    EXPECT_TRUE(Checked(d, Id::LaunchControlPanel));
    EXPECT_EQ(d.item(Id::LicenceView), d.Focus());
    EXPECT_EQ(0, lstrcmpiA("RichEdit20a", ClassOf(d.item(Id::LicenceView)).c_str()));
    EXPECT_GT(GetWindowTextLengthA(d.item(Id::LicenceView)), 100);

    // 80 units taller than the template where the work area allows, and
    // centred on the work area.
    const DluToPixels dlu = d.Dlu();
    RECT frame = {0, 0, dlu.horizontal(289), dlu.vertical(262)};
    AdjustWindowRectEx(&frame, GetWindowLongA(d.dialog(), GWL_STYLE), FALSE, GetWindowLongA(d.dialog(), GWL_EXSTYLE));
    RECT window = {}, work = {};
    GetWindowRect(d.dialog(), &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(GrownDialogHeight(frame.bottom - frame.top, dlu.vertical(80), work.bottom - work.top),
              window.bottom - window.top);
    EXPECT_GT(window.bottom - window.top, frame.bottom - frame.top);
    EXPECT_NEAR((work.left + work.right) / 2, (window.left + window.right) / 2, 1);
    EXPECT_NEAR((work.top + work.bottom) / 2, (window.top + window.bottom) / 2, 1);

    // Without sites the lines and the licence keep the distances of an empty list.
    const RECT client = Client(d);
    EXPECT_EQ(client.bottom - dlu.vertical(135), Placed(d, Id::LicenceView).bottom);
    EXPECT_EQ(client.bottom - dlu.vertical(100), Placed(d, Id::ReplaceSite).bottom);

    d.Click(Id::LicenceAccepted);
    EXPECT_TRUE(Checked(d, Id::LicenceAccepted));
    EXPECT_TRUE(Enabled(d, Id::Install));
    EXPECT_TRUE(Bold(d, Id::Install));
    EXPECT_FALSE(Bold(d, Id::LicenceAccepted));

    d.Click(Id::LicenceAccepted);
    EXPECT_FALSE(Enabled(d, Id::Install));
    EXPECT_TRUE(Bold(d, Id::LicenceAccepted));

    d.Click(Id::Cancel);
    EXPECT_EQ(2, d.Result());
    EXPECT_FALSE(d.params().acceptEULA);
}

TEST(InstallerDialog, AnExistingDefaultSiteOpensOnReplacingItAndRulesOutASecondDefaultSite)
{
    RunningDialog d(Params("C:\\Apps\\Vantrel Server", {{"Vantrel", "C:\\Apps\\Vantrel Server", "4.07"}}, false));
    ASSERT_TRUE(d.dialog());

    EXPECT_TRUE(IsWindowVisible(d.item(Id::SitesList)));
    EXPECT_EQ("R--M", Radios(d));
    EXPECT_EQ(std::vector<int>{0}, HighlightedRows(d));
    EXPECT_EQ(0, SendMessageA(d.item(Id::SitesList), LVM_GETSELECTEDCOUNT, 0, 0));
    EXPECT_EQ("Upgrade", TextOf(d.item(Id::Install)));
    EXPECT_FALSE(Enabled(d, Id::Install));
    EXPECT_FALSE(Enabled(d, Id::NewDefaultSite));
    EXPECT_EQ(0, GetWindowLongA(d.item(Id::NewDefaultSite), GWL_STYLE) & (WS_TABSTOP | WS_GROUP));

    // Accepting the licence from the keyboard: the licence box is the next stop.
    EXPECT_EQ(d.item(Id::LicenceView), d.Focus());
    SendMessageA(d.dialog(), WM_NEXTDLGCTL, 0, FALSE);
    d.Flush();
    EXPECT_EQ(d.item(Id::LicenceAccepted), d.Focus());
    d.Key(VK_SPACE);
    EXPECT_TRUE(Checked(d, Id::LicenceAccepted));
    EXPECT_TRUE(Enabled(d, Id::Install));
    EXPECT_EQ("Upgrade", TextOf(d.item(Id::Install)));

    // A named site: the folder follows the name typed, and an empty name
    // keeps Install disabled.
    d.Click(Id::NewNamedSite);
    EXPECT_EQ("-N-M", Radios(d));
    EXPECT_EQ("C:\\Apps\\Vantrel-", TextOf(d.item(Id::Location)));
    EXPECT_EQ("Install", TextOf(d.item(Id::Install)));
    EXPECT_FALSE(Enabled(d, Id::Install));
    EXPECT_TRUE(HighlightedRows(d).empty());
    d.Type(Id::SiteName, "Lab");
    EXPECT_EQ("C:\\Apps\\Vantrel-Lab", TextOf(d.item(Id::Location)));
    EXPECT_TRUE(Enabled(d, Id::Install));
    d.Type(Id::SiteName, "");
    EXPECT_EQ("C:\\Apps\\Vantrel-", TextOf(d.item(Id::Location)));
    EXPECT_FALSE(Enabled(d, Id::Install));
    d.Type(Id::SiteName, "Lab2");

    // Picking the row again goes back to replacing the default site.
    const RECT row = RowRect(d, 0);
    d.ClickAt(d.item(Id::SitesList), row.left + 5, (row.top + row.bottom) / 2);
    EXPECT_EQ("R--M", Radios(d));
    EXPECT_EQ("C:\\Apps\\Vantrel Server", TextOf(d.item(Id::Location)));
    EXPECT_EQ(std::vector<int>{0}, HighlightedRows(d));
    EXPECT_EQ(0, SendMessageA(d.item(Id::SitesList), LVM_GETSELECTEDCOUNT, 0, 0));

    d.Click(Id::NewNamedSite);
    EXPECT_EQ("C:\\Apps\\Vantrel-Lab2", TextOf(d.item(Id::Location)));
    d.Click(Id::LaunchControlPanel);
    d.Click(Id::Install);
    EXPECT_EQ(1, d.Result());
    EXPECT_EQ("C:\\Apps\\Vantrel-Lab2", d.params().installDir);
    EXPECT_TRUE(d.params().acceptEULA);
    EXPECT_FALSE(d.params().launchControlPanel);
}

TEST(InstallerDialog, FiveSitesShowFourRowsAndTheLocationTypedPicksTheChoice)
{
    RunningDialog d(Params(ProposedDefault, FiveSites, true));
    ASSERT_TRUE(d.dialog());
    HWND list = d.item(Id::SitesList);

    EXPECT_EQ(5, SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(4, SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    char version[16] = {};
    LVITEMA cell = {};
    cell.iSubItem = 1;
    cell.pszText = version;
    cell.cchTextMax = sizeof version;
    SendMessageA(list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&cell));
    EXPECT_STREQ("4.9", version);

    // Nothing matches the proposal: a new default site, the location focused.
    EXPECT_EQ("-ND-", Radios(d));
    EXPECT_TRUE(Enabled(d, Id::NewDefaultSite));
    EXPECT_TRUE(HighlightedRows(d).empty());
    EXPECT_TRUE(Enabled(d, Id::Install));
    EXPECT_EQ(d.item(Id::Location), d.Focus());

    // A row picked: "4.9" sorts after "4.10", so it is a replacement.
    const RECT beta = RowRect(d, 1);
    d.ClickAt(list, beta.left + 5, (beta.top + beta.bottom) / 2);
    EXPECT_EQ("R---", Radios(d));
    EXPECT_EQ(std::vector<int>{1}, HighlightedRows(d));
    EXPECT_EQ(0, SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    EXPECT_EQ("D:\\Servers\\Beta", TextOf(d.item(Id::Location)));
    EXPECT_EQ("Replace", TextOf(d.item(Id::Install)));
    EXPECT_TRUE(Enabled(d, Id::Install));

    // A folder typed that ends in a site's name, in another case.
    d.Type(Id::Location, "F:\\elsewhere\\vantrel-gamma");
    EXPECT_EQ("R---", Radios(d));
    EXPECT_EQ(std::vector<int>{2}, HighlightedRows(d));
    EXPECT_EQ("Upgrade", TextOf(d.item(Id::Install)));

    // A folder of a new named site fills in the name.
    d.Type(Id::Location, "F:\\Apps\\Vantrel-Fresh");
    EXPECT_EQ("-N-M", Radios(d));
    EXPECT_EQ("Fresh", TextOf(d.item(Id::SiteName)));
    EXPECT_TRUE(HighlightedRows(d).empty());
    EXPECT_EQ("Install", TextOf(d.item(Id::Install)));
    EXPECT_TRUE(Enabled(d, Id::Install));

    // Replace chosen while the folder belongs to no site: no row, no Install;
    // the kind of new site stays as it was.
    d.Click(Id::ReplaceSite);
    EXPECT_EQ("R--M", Radios(d));
    EXPECT_TRUE(HighlightedRows(d).empty());
    EXPECT_EQ("Replace", TextOf(d.item(Id::Install)));
    EXPECT_FALSE(Enabled(d, Id::Install));

    // The arrow key moves to the new-site choice, which takes the typed
    // folder back; Escape cancels.
    EXPECT_EQ(d.item(Id::ReplaceSite), d.Focus());
    d.Key(VK_DOWN);
    EXPECT_EQ("-N-M", Radios(d));
    EXPECT_EQ("F:\\Apps\\Vantrel-Fresh", TextOf(d.item(Id::Location)));
    EXPECT_TRUE(Enabled(d, Id::Install));
    d.Key(VK_ESCAPE);
    EXPECT_EQ(2, d.Result());
}

// A folder pasted into the location box is read as the box holds it: a
// character the code page lacks keeps Install disabled, and a fullwidth
// backslash never turns into a real one that would name a site's folder.
TEST(InstallerDialog, ALocationTheCodePageCannotSpellKeepsInstallDisabled)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the characters are chosen for the Western code page (1252)";
    RunningDialog d(Params(ProposedDefault, FiveSites, true));
    ASSERT_TRUE(d.dialog());

    d.Paste(Id::Location, L"C:\\Sites\uff3cVantrel-Alpha");
    EXPECT_TRUE(HighlightedRows(d).empty());
    EXPECT_EQ("-ND-", Radios(d));
    EXPECT_FALSE(Enabled(d, Id::Install));

    const std::wstring cyrillic = L"F:\\\u0417\u0430\u0433\\Vantrel-Fresh";
    d.Paste(Id::Location, cyrillic);
    wchar_t shown[64] = {};
    GetWindowTextW(d.item(Id::Location), shown, 64);
    EXPECT_TRUE(cyrillic == shown) << "the box keeps what was pasted";
    EXPECT_EQ("-N-M", Radios(d));
    EXPECT_EQ("Fresh", TextOf(d.item(Id::SiteName)));
    EXPECT_FALSE(Enabled(d, Id::Install));

    d.Paste(Id::Location, L"F:\\Apps\\Vantrel-Fresh");
    EXPECT_TRUE(Enabled(d, Id::Install));
    d.Key(VK_ESCAPE);
    EXPECT_EQ(2, d.Result());
}

TEST(InstallerDialog, ResizingKeepsTheAnchorsAndStopsAtTheMinimumSize)
{
    RunningDialog d(Params(ProposedDefault, FiveSites, true));
    ASSERT_TRUE(d.dialog());
    const DluToPixels dlu = d.Dlu();

    RECT window = {};
    GetWindowRect(d.dialog(), &window);
    SetWindowPos(d.dialog(), nullptr, 0, 0, window.right - window.left + 150, window.bottom - window.top + 120,
                 SWP_NOMOVE | SWP_NOZORDER);
    d.Flush();
    const RECT client = Client(d);
    const int w = client.right;
    const int h = client.bottom;
    const RECT list = Placed(d, Id::SitesList);

    EXPECT_EQ(w - dlu.horizontal(7), Placed(d, Id::LicenceView).right);
    EXPECT_EQ(dlu.vertical(23), Placed(d, Id::LicenceView).top);
    EXPECT_EQ(h - dlu.vertical(100), list.bottom);
    EXPECT_EQ(w - dlu.horizontal(7), Placed(d, Id::Location).right);
    EXPECT_EQ(dlu.horizontal(50), Placed(d, Id::Location).left);
    EXPECT_EQ(w - dlu.horizontal(7), Placed(d, Id::SiteName).right);
    EXPECT_EQ(w - dlu.horizontal(7), Placed(d, Id::WebPageLink).right);
    EXPECT_EQ(w - dlu.horizontal(1), Placed(d, Id::ButtonLine).right);
    EXPECT_EQ(h - dlu.vertical(7), Placed(d, Id::Install).bottom);
    EXPECT_EQ(h - dlu.vertical(7), Placed(d, Id::Cancel).bottom);
    EXPECT_EQ(w / 2 - dlu.horizontal(3), Placed(d, Id::Install).right);
    EXPECT_EQ(w / 2 + dlu.horizontal(2), Placed(d, Id::Cancel).left);
    EXPECT_EQ(dlu.horizontal(60), Placed(d, Id::Install).right - Placed(d, Id::Install).left);
    EXPECT_EQ(h - dlu.vertical(32), Placed(d, Id::LaunchControlPanel).bottom);
    // h + 135 units, converted as one value: a pixel of rounding either way.
    EXPECT_NEAR(h - dlu.vertical(135) - (list.bottom - list.top), Placed(d, Id::LicenceView).bottom, 1);

    SetWindowPos(d.dialog(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    d.Flush();
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const TrackSize least = InstallerDialogMinimumSize(dlu, metrics.iBorderWidth, metrics.iCaptionHeight);
    GetWindowRect(d.dialog(), &window);
    EXPECT_EQ(least.width, window.right - window.left);
    EXPECT_EQ(least.height, window.bottom - window.top);
}

TEST(InstallerDialog, ThePackageContentsWindowOpensOnceClosesAndOpensAgain)
{
    RunningDialog d(Params(ProposedDefault, {}, false));
    ASSERT_TRUE(d.dialog());

    d.ClickLink(Id::PackageContentsLink);
    std::vector<HWND> shown = d.ThreadWindows(ContentsTitle);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(d.dialog(), GetWindow(shown[0], GW_OWNER));
    EXPECT_TRUE(GetWindowLongA(shown[0], GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    HWND view = GetWindow(shown[0], GW_CHILD);
    ASSERT_TRUE(view);
    EXPECT_GT(GetWindowTextLengthA(view), 20);

    d.ClickLink(Id::PackageContentsLink);
    EXPECT_EQ(1u, d.ThreadWindows(ContentsTitle).size());

    PostMessageA(shown[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    d.Flush();
    EXPECT_FALSE(IsWindow(shown[0]));
    EXPECT_TRUE(d.ThreadWindows(ContentsTitle).empty());

    d.ClickLink(Id::PackageContentsLink);
    EXPECT_EQ(1u, d.ThreadWindows(ContentsTitle).size());
    d.Click(Id::Cancel);
    EXPECT_EQ(2, d.Result());
}

// The folder browser's window: the dialog's own thread runs it, owned by
// the dialog.
struct OwnedSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    if (IsWindowVisible(window) && ClassOf(window) == "#32770" && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForBrowser(const RunningDialog& d)
{
    OwnedSearch search = {d.dialog(), nullptr};
    // The first browser of a run takes its time: the shell looks at every drive.
    for (int i = 0; i < 300 && !search.found; ++i) {
        EnumWindows(&FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(100);
    }
    return search.found;
}

BOOL CALLBACK FindStaticText(HWND child, LPARAM param)
{
    auto* texts = reinterpret_cast<std::string*>(param);
    if (ClassOf(child) == "Static")
        *texts += TextOf(child) + "\n";
    return TRUE;
}

TEST(InstallerDialog, TheLocationLinkBrowsesForTheFolderAndTakesTheOneChosen)
{
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string system = std::string(windows) + "\\system32";
    RunningDialog d(Params(system, {}, true));
    ASSERT_TRUE(d.dialog());

    // Cancelled: the location stays.
    d.ClickLink(Id::LocationLink);
    HWND browser = WaitForBrowser(d);
    ASSERT_TRUE(browser);
    std::string texts;
    EnumChildWindows(browser, &FindStaticText, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(std::string::npos, texts.find("Please Select Vantrel Install Directory\n")) << texts;
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    d.Flush();
    EXPECT_FALSE(IsWindow(browser));
    EXPECT_EQ(system, TextOf(d.item(Id::Location)));

    // Another folder chosen: it becomes the location, and the choice follows.
    d.ClickLink(Id::LocationLink);
    browser = WaitForBrowser(d);
    ASSERT_TRUE(browser);
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(windows));
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    d.Flush();
    EXPECT_EQ(0, lstrcmpiA(windows, TextOf(d.item(Id::Location)).c_str())) << TextOf(d.item(Id::Location));
    EXPECT_EQ("-ND-", Radios(d));
    d.Click(Id::Cancel);
    EXPECT_EQ(2, d.Result());
}

// Every way out other than Install gives 2 and leaves the licence as it was.
struct CancelCase {
    const char* what;
    void (*leave)(RunningDialog&);
};

class InstallerDialogCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(InstallerDialogCancel, Gives2)
{
    RunningDialog d(Params(ProposedDefault, {}, true));
    ASSERT_TRUE(d.dialog());
    ASSERT_TRUE(Enabled(d, Id::Install));
    GetParam().leave(d);
    EXPECT_EQ(2, d.Result());
    EXPECT_EQ(ProposedDefault, d.params().installDir);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InstallerDialogCancel,
    ::testing::Values(CancelCase{"CancelButton", [](RunningDialog& d) { d.Click(Id::Cancel); }},
                      CancelCase{"EscapeKey", [](RunningDialog& d) { d.Key(VK_ESCAPE); }},
                      CancelCase{"CloseBox",
                                 [](RunningDialog& d) {
                                     PostMessageA(d.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
                                     d.Flush();
                                 }}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.what); });

TEST(InstallerDialog, EnterInstallsWithTheKeyboardAlone)
{
    RunningDialog d(Params(ProposedDefault, {}, true));
    ASSERT_TRUE(d.dialog());
    EXPECT_EQ(d.item(Id::Location), d.Focus());
    d.Key(VK_TAB);
    EXPECT_EQ(d.item(Id::LaunchControlPanel), d.Focus());
    d.Key(VK_SPACE);
    EXPECT_FALSE(Checked(d, Id::LaunchControlPanel));
    d.Key(VK_RETURN);
    EXPECT_EQ(1, d.Result());
    EXPECT_FALSE(d.params().launchControlPanel);
    EXPECT_EQ(ProposedDefault, d.params().installDir);
}

}  // namespace
