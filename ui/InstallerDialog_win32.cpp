// The installer dialog bound to its real controls. The choice rules live in
// SiteChoice; this file forwards each user action to it and then shows what
// it decided, and does what only a window can do: fonts, icons, sizes, the
// list's highlight, the links and the folder browser.
#include "ui/InstallerDialog.h"

#include "RiRavLib/TextCodec.h"
#include "context/ProductNames.h"
#include "context/ResourceIds.h"
#include "duriv/AnchorLayout.h"
#include "duriv/CommonControls.h"
#include "duriv/DialogUtilities.h"
#include "duriv/DllLoader.h"
#include "duriv/LinkLabel.h"
#include "duriv/ReadOnlyRichView.h"
#include "package/Resources.h"
#include "ui/InstallerDialogLayout.h"
#include "ui/PackageContentsWindow.h"
#include "ui/SiteChoice.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace Id = InstallerDialogControl;

struct DialogState {
    explicit DialogState(InstallerDialogParams& p) : params(p), choice(p) {}

    InstallerDialogParams& params;
    SiteChoice choice;
    bool started = false;
    // True while this binding changes controls itself: the change
    // notifications that arrive meanwhile are not the user's.
    bool showing = false;
    int shownRow = -1;
    HFONT dialogFont = nullptr;
    HFONT boldFont = nullptr;
    std::optional<DluToPixels> dlu;
    std::shared_ptr<AnchorLayout> layout;
    std::vector<std::uint8_t> contentsTemplate;
    HWND contentsWindow = nullptr;
    std::exception_ptr failure;
};

class ShowingControls {
public:
    explicit ShowingControls(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ShowingControls() { m_flag = false; }
    ShowingControls(const ShowingControls&) = delete;
    ShowingControls& operator=(const ShowingControls&) = delete;

private:
    bool& m_flag;
};

// Read wide and converted without look-alikes: a character the code page
// lacks arrives as '?', which the choice refuses, never as a real backslash
// or quote that would make another folder of it.
std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(control);
    if (length <= 0)
        return std::string();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return AnsiFromWide(text);
}

// Setting an edit box's text moves its caret to the start: a box that
// already shows the text, the one the user is typing in, is left alone.
void ShowText(HWND dialog, int id, const std::string& text)
{
    if (ControlText(dialog, id) != text)
        SetDlgItemTextA(dialog, id, text.c_str());
}

void ShowCheck(HWND dialog, int id, bool checked)
{
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEnabled(HWND dialog, int id, bool enabled)
{
    HWND control = GetDlgItem(dialog, id);
    if ((IsWindowEnabled(control) != FALSE) != enabled)
        EnableWindow(control, enabled);
}

void ShowFont(HWND dialog, int id, HFONT font)
{
    HWND control = GetDlgItem(dialog, id);
    if (font && reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) != font)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool IsChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// The controls made to show the choice's current state.
void ShowChoice(HWND dialog, DialogState& s)
{
    ShowingControls guard(s.showing);
    const SiteChoiceControls& c = s.choice.controls();

    ShowCheck(dialog, Id::LicenceAccepted, c.licenceChecked);
    ShowCheck(dialog, Id::LaunchControlPanel, c.controlPanelChecked);
    ShowCheck(dialog, Id::ReplaceSite, c.replaceChecked);
    ShowCheck(dialog, Id::NewSite, c.newChecked);
    ShowCheck(dialog, Id::NewDefaultSite, c.defaultChecked);
    ShowCheck(dialog, Id::NewNamedSite, c.namedChecked);
    ShowEnabled(dialog, Id::ReplaceSite, c.replaceEnabled);
    ShowEnabled(dialog, Id::NewDefaultSite, c.defaultEnabled);
    if (!c.defaultTabStop) {
        HWND defaultSite = GetDlgItem(dialog, Id::NewDefaultSite);
        const LONG style = GetWindowLongA(defaultSite, GWL_STYLE);
        if (style & (WS_GROUP | WS_TABSTOP))
            SetWindowLongA(defaultSite, GWL_STYLE, style & ~(WS_GROUP | WS_TABSTOP));
    }

    HWND list = GetDlgItem(dialog, Id::SitesList);
    if (!c.sitesListVisible && (GetWindowLongA(list, GWL_STYLE) & WS_VISIBLE))
        ShowWindow(list, SW_HIDE);
    if (c.selectedSite != s.shownRow) {
        s.shownRow = c.selectedSite;
        // The keyboard goes on from the highlighted row.
        if (c.selectedSite >= 0) {
            LVITEMA focus = {};
            focus.stateMask = LVIS_FOCUSED;
            focus.state = LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(c.selectedSite),
                         reinterpret_cast<LPARAM>(&focus));
        }
        InvalidateRect(list, nullptr, TRUE);
    }

    ShowText(dialog, Id::SiteName, c.siteName);
    ShowText(dialog, Id::Location, c.location);

    ShowText(dialog, Id::Install, c.installCaption);
    ShowEnabled(dialog, Id::Install, c.installEnabled);
    ShowFont(dialog, Id::Install, c.installBold ? s.boldFont : s.dialogFont);
    ShowFont(dialog, Id::LicenceAccepted, c.licenceBold ? s.boldFont : s.dialogFont);
}

void SetIcons(HWND dialog)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    HANDLE large = LoadImageA(module, MAKEINTRESOURCEA(IDI_INSTALLER_LARGE), IMAGE_ICON, 0, 0, LR_SHARED);
    HANDLE small = LoadImageA(module, MAKEINTRESOURCEA(IDI_INSTALLER_SMALL), IMAGE_ICON, 0, 0, LR_SHARED);
    if (large)
        SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(large));
    if (small)
        SetClassLongPtrA(dialog, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(small));
}

// Taller by 80 units where the work area allows, then centred on it.
void GrowAndCentre(HWND dialog, const DluToPixels& dlu)
{
    RECT window = {};
    RECT workArea = {};
    if (GetWindowRect(dialog, &window) && SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0)) {
        const int height = window.bottom - window.top;
        const int grown = GrownDialogHeight(height, dlu.vertical(80), workArea.bottom - workArea.top);
        if (grown != height)
            SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, grown,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CenterWindow(dialog, CenterOn::WorkArea);
}

void ShowLicence(HWND dialog)
{
    HWND view = GetDlgItem(dialog, Id::LicenceView);
    SendMessageA(view, EM_SETBKGNDCOLOR, 0, ComputeSoftBackground(view));
    StreamTextIntoRichEdit(view, LoadTextResource(IDR_LICENCE), RichText);
    AttachWindowHandler(view, std::make_shared<ReadOnlyRichView>());
}

void InsertColumn(HWND list, int index, int width)
{
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// Sized for up to four fully visible rows (the list scrolls beyond), in
// button-face colours, one row per site: its name and its version. Gives
// the list's height in vertical dialog units.
int FillSitesList(HWND dialog, const DluToPixels& dlu, const std::vector<SiteInfo>& sites)
{
    HWND list = GetDlgItem(dialog, Id::SitesList);
    RECT rect = {};
    GetWindowRect(list, &rect);
    const int width = rect.right - rect.left;
    const int height = SitesListHeight(static_cast<int>(sites.size()), [&](int units) -> std::optional<int> {
        // Measured at the height the layout will give it.
        if (!SetWindowPos(list, nullptr, 0, 0, width, AnchoredHeight(dlu, SitesListBottom, units),
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
            return std::nullopt;
        return static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    });

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SendMessageA(list, LVM_SETBKCOLOR, 0, face);
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, face);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    InsertColumn(list, 0, dlu.horizontal(105));
    InsertColumn(list, 1, dlu.horizontal(30));
    for (size_t i = 0; i < sites.size(); ++i) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(sites[i].name.c_str());
        const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        item.iItem = row;
        item.iSubItem = 1;
        item.pszText = const_cast<char*>(sites[i].version.c_str());
        SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    return height;
}

// The layout keeps a control's height while it follows the bottom edge, so
// the height it starts with decides whether it meets its neighbours.
void SetHeight(HWND control, int height)
{
    RECT rect = {};
    if (control && GetWindowRect(control, &rect))
        SetWindowPos(control, nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AttachLayout(HWND dialog, DialogState& s, int listHeight)
{
    s.layout = std::make_shared<AnchorLayout>();
    for (const DialogAnchor& anchor : InstallerDialogAnchors(!s.params.sites.empty(), listHeight)) {
        const AnchorRect& units = anchor.distances;
        if (anchor.height >= 0)
            SetHeight(GetDlgItem(dialog, anchor.controlId), AnchoredHeight(*s.dlu, units.bottom, anchor.height));
        const std::array<int, 4> pixels = s.dlu->rect({units.left, units.top, units.right, units.bottom});
        AnchorRect distances;
        distances.left = pixels[0];
        distances.top = pixels[1];
        distances.right = pixels[2];
        distances.bottom = pixels[3];
        s.layout->add(anchor.controlId, distances, anchor.invalidate, anchor.erase);
    }
    s.layout->apply(dialog);
    AttachWindowHandler(dialog, s.layout);
}

void StartUp(HWND dialog, DialogState& s)
{
    s.dlu = DialogUnitsOf(dialog);

    s.dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA bold = {};
    if (s.dialogFont && GetObjectA(s.dialogFont, sizeof bold, &bold)) {
        bold.lfWeight = FW_BOLD;
        s.boldFont = CreateFontIndirectA(&bold);
    }
    SetIcons(dialog);
    GrowAndCentre(dialog, *s.dlu);
    SetWindowTextA(dialog, (std::string(kProductDisplayPrefix) + " " + kProductVersion + " Installer").c_str());

    AttachWindowHandler(GetDlgItem(dialog, Id::PackageContentsLink), std::make_shared<LinkLabel>());
    AttachWindowHandler(GetDlgItem(dialog, Id::WebPageLink), std::make_shared<LinkLabel>(kProductWebAddress, true));
    AttachWindowHandler(GetDlgItem(dialog, Id::LocationLink), std::make_shared<LinkLabel>());
    ShowLicence(dialog);

    const int listHeight = s.params.sites.empty() ? 0 : FillSitesList(dialog, *s.dlu, s.params.sites);
    AttachLayout(dialog, s, listHeight);
    s.contentsTemplate = PackageContentsTemplate();

    s.choice.start();
    s.started = true;
    ShowChoice(dialog, s);
    SetFocus(GetDlgItem(dialog, s.choice.controls().focusOnLocation ? Id::Location : Id::LicenceView));
}

int CALLBACK PreselectFolder(HWND browser, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED)
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, folder);
    return 0;
}

// The chosen folder goes into the location box, which maps it back onto
// the choice like a typed one.
void BrowseForFolder(HWND dialog, DialogState& s)
{
    IMalloc* shellMalloc = nullptr;
    if (FAILED(SHGetMalloc(&shellMalloc)) || !shellMalloc)
        return;
    std::vector<char> current(std::max<size_t>(MAX_PATH, s.params.installDir.size()) + 1, '\0');
    s.params.installDir.copy(current.data(), s.params.installDir.size());
    char displayName[MAX_PATH] = {};
    BROWSEINFOA browse = {};
    browse.hwndOwner = dialog;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "Please Select Vantrel Install Directory";
    browse.lpfn = &PreselectFolder;
    browse.lParam = reinterpret_cast<LPARAM>(current.data());
    if (LPITEMIDLIST chosen = SHBrowseForFolderA(&browse)) {
        // The path wide, so that no look-alike takes the place of a
        // character the code page lacks; that one shows as '?'.
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path))
            SetDlgItemTextA(dialog, Id::Location, AnsiFromWide(path).c_str());
        shellMalloc->Free(chosen);
    }
    shellMalloc->Release();
}

void OpenPackageContents(HWND dialog, DialogState& s)
{
    if (s.contentsWindow)
        SetFocus(s.contentsWindow);
    else
        s.contentsWindow = CreatePackageContentsWindow(dialog, s.contentsTemplate);
}

void EndWith(HWND dialog, DialogState& s, int result)
{
    // A check box is the user's to toggle, so the real one decides.
    if (IsChecked(dialog, Id::LaunchControlPanel) != s.choice.controls().controlPanelChecked)
        s.choice.onControlPanelClicked();
    if (result == 1) {
        s.choice.onInstallClicked();
        if (s.choice.result() != SiteChoice::Installed)
            return;
    } else {
        s.choice.onCancel();
    }
    EndDialog(dialog, result);
}

void OnCommand(HWND dialog, DialogState& s, int id, int code)
{
    if (id == Id::Install || id == Id::Cancel) {
        EndWith(dialog, s, id == Id::Install ? 1 : 2);
        return;
    }
    // Only these notifications are the user's actions; any other (a box
    // about to change, a control gaining the focus) leaves the choice alone.
    const bool clicked = code == BN_CLICKED;
    const SiteChoiceControls& c = s.choice.controls();
    if (id == Id::LicenceAccepted && clicked && IsChecked(dialog, id) != c.licenceChecked)
        s.choice.onLicenceClicked();
    else if (id == Id::LaunchControlPanel && clicked && IsChecked(dialog, id) != c.controlPanelChecked)
        s.choice.onControlPanelClicked();
    else if (id == Id::ReplaceSite && clicked)
        s.choice.onReplaceClicked();
    else if (id == Id::NewSite && clicked)
        s.choice.onNewSiteClicked();
    else if (id == Id::NewDefaultSite && clicked)
        s.choice.onDefaultSiteClicked();
    else if (id == Id::NewNamedSite && clicked)
        s.choice.onNamedSiteClicked();
    else if (id == Id::Location && code == EN_CHANGE)
        s.choice.onLocationTyped(ControlText(dialog, id));
    else if (id == Id::SiteName && code == EN_CHANGE)
        s.choice.onSiteNameTyped(ControlText(dialog, id));
    else if (id == Id::LocationLink && clicked)
        BrowseForFolder(dialog, s);
    else if (id == Id::PackageContentsLink && clicked)
        OpenPackageContents(dialog, s);
    else
        return;
    ShowChoice(dialog, s);
}

// Only the dialog's own highlight marks a row; the list's selection is
// dropped as soon as it is made.
LRESULT OnListNotify(HWND dialog, DialogState& s, NMHDR* header)
{
    HWND list = header->hwndFrom;
    if (header->code == LVN_ITEMCHANGED) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        if ((change->uChanged & LVIF_STATE) && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED) &&
            !(change->uOldState & LVIS_SELECTED)) {
            LVITEMA unselect = {};
            unselect.stateMask = LVIS_SELECTED;
            SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(change->iItem),
                         reinterpret_cast<LPARAM>(&unselect));
            if (!s.showing) {
                s.choice.onRowPicked(change->iItem);
                ShowChoice(dialog, s);
            }
        }
        return 0;
    }
    if (header->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const bool highlighted = static_cast<int>(draw->nmcd.dwItemSpec) == s.choice.controls().selectedSite;
            draw->clrText = GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
            draw->clrTextBk = GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    return 0;
}

void OnSize(HWND dialog, DialogState& s, int clientWidth)
{
    // Install ends left of the centre line and Cancel starts right of it;
    // the layout, which sees the size change after this, moves them.
    s.layout->entry(Id::Install).right = InstallButtonRightDistance(*s.dlu, clientWidth);
    s.layout->entry(Id::Cancel).left = CancelButtonLeftDistance(*s.dlu, clientWidth);
    InvalidateRect(dialog, nullptr, FALSE);
}

bool OnMinMaxInfo(DialogState& s, MINMAXINFO* info)
{
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    const TrackSize least = InstallerDialogMinimumSize(*s.dlu, metrics.iBorderWidth, metrics.iCaptionHeight);
    info->ptMinTrackSize.x = least.width;
    info->ptMinTrackSize.y = least.height;
    return true;
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DialogState* s)
{
    if (message == WM_INITDIALOG) {
        s = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        StartUp(dialog, *s);
        return FALSE;  // the focus is set
    }
    if (!s || !s->started)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        if (!s->showing)
            OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom != Id::SitesList)
            return FALSE;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, OnListNotify(dialog, *s, header));
        return TRUE;
    }
    case WM_CLOSE:
        EndWith(dialog, *s, 2);
        return TRUE;
    case WM_SIZE:
        OnSize(dialog, *s, LOWORD(lParam));
        return FALSE;
    case WM_GETMINMAXINFO:
        return OnMinMaxInfo(*s, reinterpret_cast<MINMAXINFO*>(lParam));
    case PackageContentsClosedMessage:
        s->contentsWindow = nullptr;
        return TRUE;
    case WM_DESTROY:
        if (s->boldFont) {
            DeleteObject(s->boldFont);
            s->boldFont = nullptr;
        }
        return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK InstallerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // No exception may cross the system's frames: it ends the dialog and is
    // thrown again once the dialog is gone.
    try {
        return HandleMessage(dialog, message, wParam, lParam, s);
    } catch (...) {
        if (message == WM_INITDIALOG)
            s = reinterpret_cast<DialogState*>(lParam);
        if (s && !s->failure)
            s->failure = std::current_exception();
        EndDialog(dialog, -1);
        return TRUE;
    }
}

}  // namespace

int ShowInstallerDialog(InstallerDialogParams& params)
{
    // Loaded once and kept until the process ends.
    static DllLoader richEdit;
    if (!richEdit.handle())
        richEdit.load("RICHED20.DLL", false);
    // The sites list is a list view: its class must exist before the
    // template is turned into windows.
    InitCommonControlClasses(ICC_LISTVIEW_CLASSES, false);

    DialogState state(params);
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_INSTALLER), nullptr,
                                           &InstallerDialogProc, reinterpret_cast<LPARAM>(&state));
    if (state.failure)
        std::rethrow_exception(state.failure);
    return static_cast<int>(result);
}
