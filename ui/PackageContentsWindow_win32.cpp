/*
 * Shows the package's rich-text description in a modeless dialog built from an in-memory template.
 * PackageContentsTemplate produces the template bytes, and CreatePackageContentsWindow creates the
 * dialog from them with PackageContentsProc as its procedure. On WM_INITDIALOG the procedure
 * centres the window on the mouse pointer and fills it with a read-only rich-edit view. A
 * DWLP_USER marker set at that point gates the minimum-size handling, and destroying the window
 * notifies the owner through PackageContentsClosedMessage.
 */
#include "ui/PackageContentsWindow.h"

#include "context/ProductNames.h"
#include "context/ResourceIds.h"
#include "duriv/AnchorLayout.h"
#include "duriv/DialogTemplateBuilder.h"
#include "duriv/DialogUtilities.h"
#include "duriv/ReadOnlyRichView.h"
#include "package/Resources.h"
#include "ui/InstallerDialog.h"
#include "ui/InstallerDialogLayout.h"

#include <richedit.h>

#include <memory>
#include <string>

namespace {

// If the rich-edit control cannot be created, this returns early and leaves an empty window with
// no layout handler. Otherwise the view starts at the full client size, and an AnchorLayout entry
// with all four edge values 0 is attached to the window so the view is laid out along with it.
void FillWithContents(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    HWND view = CreateWindowExA(0, "RichEdit20a", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                                0, 0, client.right, client.bottom, window, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!view)
        return;
    SendMessageA(view, WM_SETFONT, SendMessageA(window, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(view, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_INFOBK));
    StreamTextIntoRichEdit(view, LoadTextResource(IDR_PACKAGE_CONTENTS), RichText);
    AttachWindowHandler(view, std::make_shared<ReadOnlyRichView>());

    auto layout = std::make_shared<AnchorLayout>();
    AnchorRect& edges = layout->entry(view);
    edges.left = edges.top = edges.right = edges.bottom = 0;
    edges.repaint = -1;
    AttachWindowHandler(window, layout);
}

INT_PTR CALLBACK PackageContentsProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_INITDIALOG:
            // The sizes below need the dialog's font, which is known from here on.
            SetWindowLongPtrA(window, DWLP_USER, 1);
            CenterWindow(window, CenterOn::MousePointer);
            FillWithContents(window);
            return TRUE;
        case WM_GETMINMAXINFO: {
            // WM_GETMINMAXINFO can arrive while the dialog is still being created, before
            // WM_INITDIALOG. DWLP_USER still reads 0 then, so the default limits are kept.
            if (GetWindowLongPtrA(window, DWLP_USER) == 0)
                return FALSE;
            NONCLIENTMETRICSA metrics = {};
            metrics.cbSize = sizeof metrics;
            // If the metrics cannot be read, the system's default minimum track size stays in
            // force.
            if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
                return FALSE;
            const TrackSize least =
                PackageContentsMinimumSize(DialogUnitsOf(window), metrics.iBorderWidth, metrics.iCaptionHeight);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = least.width;
            info->ptMinTrackSize.y = least.height;
            return TRUE;
        }
        // A modeless dialog has to be destroyed explicitly, so closing destroys it outright;
        // WM_DESTROY then tells the owner.
        case WM_CLOSE:
            DestroyWindow(window);
            return TRUE;
        case WM_DESTROY:
            SendMessageA(GetWindow(window, GW_OWNER), PackageContentsClosedMessage, 0, 0);
            return TRUE;
        }
    } catch (...) {
        // A description that cannot be shown leaves the window empty; the
        // installation does not depend on it.
    }
    return FALSE;
}

}  // namespace

std::vector<std::uint8_t> PackageContentsTemplate()
{
    DialogTemplateBuilder builder;
    // The 0,0 position does not last, because WM_INITDIALOG centres the window on the mouse
    // pointer.
    builder.create(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFOREGROUND,
                   WS_EX_TOOLWINDOW, 0, 0, 190, 190, 0);
    builder.setTitle(std::string(kProductDisplayPrefix) + " " + kProductVersion + " Package Contents");
    builder.setFont(8, "MS Shell Dlg");
    return builder.bytes();
}

HWND CreatePackageContentsWindow(HWND owner, const std::vector<std::uint8_t>& dialogTemplate)
{
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()), owner,
                                      &PackageContentsProc, 0);
}
