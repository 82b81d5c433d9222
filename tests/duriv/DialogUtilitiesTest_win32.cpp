/*
 * Checks the dialog helpers against what Windows itself does. Dialog-unit conversion is compared
 * with MapDialogRect on dialogs built from an in-memory template in several fonts. Window centring
 * is checked on the work area and on the pointer, including clamping to the area. The file also
 * covers streaming text into a rich edit control as rich or plain text, and the soft background
 * colour as the display can show it. The helpers in the anonymous namespace build throwaway
 * dialogs and popups, and the tests destroy what they create.
 */
#include "duriv/DialogUtilities.h"

#include "duriv/DialogTemplateBuilder.h"
#include "duriv/DllLoader.h"
#include "duriv/SoftBackground.h"

#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Returns FALSE for every message, so the dialog manager does its default handling; the dialog
// only has to exist so that the system can measure its font.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Creates a modeless 200 by 120 unit dialog whose template carries the given point size and
// typeface, so its base units come from that font; returns null if the system refuses the
// template.
HWND CreateDialogWithFont(std::uint16_t pointSize, const std::string& typeface)
{
    DialogTemplateBuilder builder;
    builder.create(WS_POPUP | WS_CAPTION, 0, 0, 0, 200, 120, 0);
    builder.setTitle("Units");
    builder.setFont(pointSize, typeface);
    std::vector<std::uint8_t> bytes = builder.bytes();
    // Rounds the size up to a multiple of four with zero padding, for example 53 + 3 = 56 and 56 &
    // ~3 = 56, while 54 gives 57 & ~3 = 56.
    bytes.resize((bytes.size() + 3) & ~size_t(3));  // DWORD alignment for the system
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                      reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, QuietDialog, 0);
}

RECT WindowRect(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

// SPI_GETWORKAREA gives the primary monitor's area that is not covered by the taskbar, in screen
// coordinates.
RECT WorkArea()
{
    RECT r;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// Creates a borderless STATIC popup without WS_VISIBLE at 3, 5 with the given size, so its window
// rectangle has exactly that width and height.
HWND CreatePopup(int width, int height)
{
    return CreateWindowExA(0, "STATIC", "", WS_POPUP, 3, 5, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

TEST(DialogUnitsOf, AgreesWithTheDialogsOwnMapping)
{
    struct Font {
        std::uint16_t points;
        const char* face;
    } fonts[] = {{8, "MS Shell Dlg"}, {9, "Tahoma"}, {14, "Arial"}};
    // Each array is left, top, right, bottom in dialog units; the ones and small odd values sit
    // where rounding decides the pixel, and the wide values show accumulated scale errors.
    std::array<int, 4> values[] = {{1, 1, 1, 1}, {3, 5, 7, 9}, {7, 13, 250, 171}, {2, 6, 301, 17}};
    for (const Font& f : fonts) {
        HWND dialog = CreateDialogWithFont(f.points, f.face);
        ASSERT_NE(dialog, nullptr) << f.face;
        DluToPixels units = DialogUnitsOf(dialog);
        for (const auto& v : values) {
            RECT mapped = {v[0], v[1], v[2], v[3]};
            ASSERT_TRUE(MapDialogRect(dialog, &mapped));
            // units.rect must match the whole mapped rectangle, and horizontal and vertical must
            // match its third and fourth values, so each axis is held to the system's own
            // rounding.
            EXPECT_EQ(units.rect(v), (std::array<int, 4>{mapped.left, mapped.top, mapped.right, mapped.bottom}))
                << f.face << " " << f.points << ": " << v[0] << "," << v[1] << "," << v[2] << "," << v[3];
            EXPECT_EQ(units.horizontal(v[2]), mapped.right);
            EXPECT_EQ(units.vertical(v[3]), mapped.bottom);
        }
        // Zero stays zero and an unanchored edge stays unanchored.
        std::array<int, 4> edges = units.rect({0, -1, 0, -4});
        EXPECT_EQ(edges[0], 0);
        EXPECT_EQ(edges[2], 0);
        EXPECT_LT(edges[1], 0);
        EXPECT_LT(edges[3], 0);
        DestroyWindow(dialog);
    }
}

TEST(CenterWindow, OnTheWorkAreaAndOnThePointer)
{
    RECT work = WorkArea();
    HWND window = CreatePopup(200, 100);
    ASSERT_NE(window, nullptr);

    CenterWindow(window, CenterOn::WorkArea);
    RECT r = WindowRect(window);
    // For a 1920 by 1040 work area at the origin, this gives left 960 - 100 = 860 and top 520 - 50
    // = 470.
    EXPECT_EQ(r.left, work.left + (work.right - work.left) / 2 - 100);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top) / 2 - 50);
    EXPECT_EQ(r.right - r.left, 200);

    // The pointer position is read back rather than assumed, so the expectation uses wherever the
    // system actually put it.
    ASSERT_TRUE(SetCursorPos(work.left + 300, work.top + 250));
    POINT pointer;
    ASSERT_TRUE(GetCursorPos(&pointer));
    CenterWindow(window, CenterOn::MousePointer);
    r = WindowRect(window);
    EXPECT_EQ(r.left, pointer.x - 100);
    EXPECT_EQ(r.top, pointer.y - 50);

    // Near the far corner the window is pulled back inside the area.
    ASSERT_TRUE(SetCursorPos(work.right - 10, work.bottom - 10));
    // The pointer sits 10 pixels inside the far corner, so centring would put the right edge at
    // work.right + 90; the window must end flush with the right and bottom edges instead.
    CenterWindow(window, CenterOn::MousePointer);
    r = WindowRect(window);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    DestroyWindow(window);
}

TEST(CenterWindow, AWindowLargerThanTheWorkAreaSitsAtItsTopLeft)
{
    RECT work = WorkArea();
    // The popup is 300 pixels wider and 200 taller than the work area, so no centred position fits
    // in either mode.
    HWND window = CreatePopup(work.right - work.left + 300, work.bottom - work.top + 200);
    ASSERT_NE(window, nullptr);
    for (CenterOn mode : {CenterOn::WorkArea, CenterOn::MousePointer}) {
        // Each pass starts from 40, 40 without resizing or activating, so the second mode cannot
        // pass by leaving the first mode's result in place.
        SetWindowPos(window, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        CenterWindow(window, mode);
        RECT r = WindowRect(window);
        EXPECT_EQ(r.left, work.left) << static_cast<int>(mode);
        EXPECT_EQ(r.top, work.top) << static_cast<int>(mode);
    }
    DestroyWindow(window);
}

// The RichEdit20A class exists only once RICHED20.DLL is loaded, so the suite loads it once from
// the system directory and throws if that fails; the static loader keeps it loaded for every test.
class StreamTextIntoRichEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { richEdit.load(true, "RICHED20.DLL", false); }

    void SetUp() override
    {
        // A hidden, read-only, multiline control is enough because only its text is checked.
        control = CreateWindowExA(0, "RichEdit20A", "", WS_POPUP | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, 0,
                                  300, 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override { DestroyWindow(control); }

    // Reads at most 511 characters, which is enough for the short cases; the long text is checked
    // through GetWindowTextLengthA instead.
    std::string shown() const
    {
        char text[512] = {};
        GetWindowTextA(control, text, sizeof text);
        return text;
    }

    static DllLoader richEdit;
    HWND control = nullptr;
};

DllLoader StreamTextIntoRichEditTest::richEdit;

TEST_F(StreamTextIntoRichEditTest, RichOrPlainByFormatAndOpening)
{
    struct Case {
        const char* what;
        const char* text;
        int format;
        const char* shown;
    } cases[] = {
        {"short opening, detected", "{\\r \\b Bold\\b0  and plain}", DetectFormat, "Bold and plain"},
        {"short opening, rich", "{\\r \\i Slanted\\i0  text}", RichText, "Slanted text"},
        {"full opening, detected", "{\\rtf1\\ansi Licence \\b terms\\b0}", DetectFormat, "Licence terms"},
        {"plain text, detected, shown literally", "Use {\\b this} as is", DetectFormat, "Use {\\b this} as is"},
        {"short opening, plain", "{\\r \\b x}", PlainText, "{\\r \\b x}"},
        {"opening is case-sensitive", "{\\R \\b y}", DetectFormat, "{\\R \\b y}"},
        {"nothing", "", DetectFormat, ""},
    };
    // All cases stream into the same control, and each expected text stands alone, so each call
    // must replace the whole content; the empty case must leave nothing behind.
    for (const Case& c : cases) {
        StreamTextIntoRichEdit(control, c.text, c.format);
        EXPECT_EQ(shown(), c.shown) << c.what;
    }
}

TEST_F(StreamTextIntoRichEditTest, ALongTextArrivesWhole)
{
    // Longer than one buffer the control asks for.
    std::string text;
    // Builds 3000 characters that cycle a to z, since i % 26 picks the letter, so a dropped or
    // repeated chunk changes the text.
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    StreamTextIntoRichEdit(control, text, PlainText);
    int length = GetWindowTextLengthA(control);
    ASSERT_EQ(length, 3000);
    // Allocates one extra byte for the terminating null that GetWindowTextA writes; the resize
    // then drops it before the comparison.
    std::string back(length + 1, '\0');
    GetWindowTextA(control, &back[0], length + 1);
    back.resize(length);
    EXPECT_EQ(back, text);
}

TEST(ComputeSoftBackground, TheMixedColourAsTheDisplayShowsIt)
{
    COLORREF mix = MixSoftBackground(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE));
    HWND window = CreatePopup(50, 50);
    ASSERT_NE(window, nullptr);
    HDC dc = GetWindowDC(window);
    ASSERT_NE(dc, nullptr);
    // Bits per pixel times planes gives the colour depth; at 24 bits or more the mixed colour is
    // expected exactly, and below that the nearest colour the device can show.
    int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    COLORREF nearest = GetNearestColor(dc, mix);
    ReleaseDC(window, dc);

    if (bits >= 24)
        EXPECT_EQ(ComputeSoftBackground(window), mix);
    else
        EXPECT_EQ(ComputeSoftBackground(window), nearest) << bits << " bits per pixel";
    // Destroying the window first makes the handle passed below invalid, which is how the case
    // without a device context is reached.
    DestroyWindow(window);

    // Without a device context the computed colour is used unchanged.
    EXPECT_EQ(ComputeSoftBackground(window), mix);
}
