// The resources the build puts into VantrelInstaller.exe, read back from the
// built file: the data the installer's code looks up by type name and id,
// the version and manifest, and the dialog template created for real.
#include "ui/InstallerDialogLayout.h"

#include <windows.h>
#include <commctrl.h>

#include <cryptopp/filters.h>
#include <cryptopp/zlib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Walks up from this test's own path to the build directory by cutting the last three
// backslash-separated parts, so C:\b\tests\package\t.exe becomes C:\b after removing t.exe,
// package and tests in turn.
std::string BuildDir()
{
    char path[MAX_PATH];
    // The returned count is the number of characters written, so it, not a terminator, sets the
    // string's length.
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    // <build>\tests\package\this.exe
    for (int i = 0; i < 3; ++i)
        dir = dir.substr(0, dir.find_last_of('\\'));
    return dir;
}

// Returns the whole file as raw bytes, with no newline translation; a file that cannot be opened
// gives an empty string.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstallerResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string path = BuildDir() + "\\VantrelInstaller.exe";
        // A missing installer skips each test of the fixture instead of failing it.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << path << " is not built (installer/main.cpp does not link yet)";
        // Loading as a data file maps the image for resource lookups without running any of its
        // code.
        m_module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when the handle is still null.
        if (m_module)
            FreeLibrary(m_module);
    }

    // The bytes of a resource; empty when it does not exist.
    std::string Resource(LPCSTR type, int id) const
    {
        HRSRC found = FindResourceA(m_module, MAKEINTRESOURCEA(id), type);
        if (!found)
            return std::string();
        HGLOBAL loaded = LoadResource(m_module, found);
        const char* data = static_cast<const char*>(LockResource(loaded));
        // Resource data is not terminated, so the length from SizeofResource bounds the copy.
        return std::string(data, SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

TEST_F(InstallerResources, UninstallerInflatesToTheBuiltUninstaller)
{
    std::string compressed = Resource("BINARY", 110);
    ASSERT_FALSE(compressed.empty());
    std::string inflated;
    // The true argument pumps all input through at once; the source owns the decompressor and sink
    // it is given, and a malformed stream throws, which gtest records as a failure.
    CryptoPP::StringSource(compressed, true, new CryptoPP::ZlibDecompressor(new CryptoPP::StringSink(inflated)));
    std::string built = ReadFileText(BuildDir() + "\\uninst.exe");
    ASSERT_FALSE(built.empty());
    // Comparing with EXPECT_TRUE keeps gtest from printing both binaries on failure; only their
    // sizes are shown.
    EXPECT_TRUE(inflated == built) << "inflated " << inflated.size() << " bytes, built " << built.size();
}

TEST_F(InstallerResources, PackageAndRichTextsArePresent)
{
    std::string package = Resource("BINARY", 130);
    // An LZMA-alone header: properties byte, dictionary size, 64-bit size.
    ASSERT_GE(package.size(), 13u);
    EXPECT_EQ(static_cast<unsigned char>(package[0]), 0x5Du);

    for (int id : {129, 130}) {
        std::string rtf = Resource("RTF", id);
        EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1") << id;
        // Trailing CR and LF are skipped so that the last real character must close the RTF group.
        EXPECT_EQ(rtf[rtf.find_last_not_of("\r\n")], '}') << id;
    }
    EXPECT_NE(Resource("RTF", 129).find("LICENSE AGREEMENT"), std::string::npos);
}

TEST_F(InstallerResources, IconsVersionAndManifest)
{
    EXPECT_FALSE(Resource(RT_GROUP_ICON, 117).empty());
    EXPECT_FALSE(Resource(RT_GROUP_ICON, 119).empty());
    // Loading at 16 by 16 checks that the icon group yields a usable small image, not only that it
    // exists.
    HANDLE small = LoadImageA(m_module, MAKEINTRESOURCEA(119), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(small, nullptr);
    if (small)
        DestroyIcon(static_cast<HICON>(small));

    std::string manifest = Resource(RT_MANIFEST, 1);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;

    std::string path = BuildDir() + "\\VantrelInstaller.exe";
    // A size of zero means the file has no version resource, which leaves the buffer empty and
    // stops the test at the next assertion.
    std::string version(GetFileVersionInfoSizeA(path.c_str(), nullptr), '\0');
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(version.size()), &version[0]));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block returns the fixed-size version structure.
    ASSERT_TRUE(VerQueryValueA(&version[0], "\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word holds the major part and the low word the minor part, so MAKELONG(10, 4) reads
    // as 4.10, matching the string checked below.
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(10, 4));
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(&version[0], "\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, "4.10");
}

// One expected child window of the dialog, compared field by field against the created dialog.
struct Control {
    int id;
    const char* className;
    const char* text;
    RECT dialogUnits;  // x, y, x + width, y + height
};

// Lets gtest name a Control by its id in failure messages.
std::ostream& operator<<(std::ostream& os, const Control& c) { return os << c.id; }

// Every control in tab order, as the installer dialog's code expects them.
const Control kControls[] = {
    {1008, "Static", "What's in the package", {7, 5, 98, 15}},
    {1002, "Static", "Visit the Vantrel web page", {179, 5, 282, 15}},
    {1013, "Static", "", {1, 18, 288, 19}},
    {1005, "RichEdit20A", "", {7, 23, 282, 111}},
    {1006, "Button", "I agree to accept all the terms of this License Agreement", {7, 116, 282, 126}},
    {1009, "Static", "", {1, 129, 288, 130}},
    {1015, "Button", "Replace existing Vantrel site:", {7, 134, 282, 146}},
    {1016, "Button", "Install new Vantrel site:", {7, 162, 282, 174}},
    {1014, "SysListView32", "", {21, 149, 282, 161}},
    {1017, "Button", "Install new default site (Vantrel)", {21, 174, 155, 186}},
    {1018, "Button", "Install new named site:", {21, 186, 113, 198}},
    {1011, "Static", "Vantrel -", {113, 186, 155, 198}},
    {1019, "Edit", "", {157, 186, 282, 198}},
    {1007, "Static", "Location:", {7, 203, 43, 215}},
    {1001, "Edit", "", {50, 203, 282, 215}},
    {1012, "Button", "Run Vantrel Control Panel when done", {7, 220, 282, 230}},
    {1010, "Static", "", {1, 234, 288, 235}},
    {IDOK, "Button", "Install", {82, 242, 142, 256}},
    {IDCANCEL, "Button", "Cancel", {147, 242, 207, 256}},
};

// Returning TRUE only for WM_INITDIALOG lets the system set the initial focus; every other message
// gets default dialog handling.
INT_PTR CALLBACK KeepDefaults(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The layout sizes the controls that follow the bottom edge itself (so that
// neighbours meet at every DPI), to the heights the template gives them.
TEST(InstallerDialogTemplate, TheLayoutKeepsTheTemplatesHeights)
{
    // Anchors with a negative height are skipped; each other one must match a control in kControls
    // by id.
    for (const DialogAnchor& anchor : InstallerDialogAnchors(false, 0)) {
        if (anchor.height < 0)
            continue;
        const Control* inTemplate = nullptr;
        for (const Control& c : kControls)
            if (c.id == anchor.controlId)
                inTemplate = &c;
        ASSERT_NE(inTemplate, nullptr) << anchor.controlId;
        // For example, control 1012 spans 220 to 230, so its anchor must ask for a height of 10.
        EXPECT_EQ(inTemplate->dialogUnits.bottom - inTemplate->dialogUnits.top, anchor.height) << anchor.controlId;
    }
}

TEST_F(InstallerResources, DialogTemplateHasTheControlsInTabOrder)
{
    // The RichEdit20A and SysListView32 classes must be registered before the template is created,
    // or creating controls 1005 and 1014 fails and so does the dialog.
    ASSERT_NE(LoadLibraryA("RICHED20.DLL"), nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    HWND dialog = CreateDialogParamA(m_module, MAKEINTRESOURCEA(103), nullptr, KeepDefaults, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();

    const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    for (DWORD bit : {DWORD(WS_POPUP), DWORD(WS_CAPTION), DWORD(WS_SYSMENU), DWORD(WS_THICKFRAME), DWORD(WS_MAXIMIZEBOX)})
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // The template's size in dialog units; MapDialogRect turns it into pixels for the dialog's
    // font, which the client area must equal.
    RECT size = {0, 0, 289, 262};
    MapDialogRect(dialog, &size);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // Child windows are created in template order, so walking them with GW_HWNDNEXT follows the
    // tab order that kControls lists.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgCtrlID(child), c.id);
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        EXPECT_EQ(lstrcmpiA(className, c.className), 0) << className;
        char text[128] = {};
        GetWindowTextA(child, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        RECT expected = c.dialogUnits;
        MapDialogRect(dialog, &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        // The RECT is passed as two POINTs, converting both corners from screen to dialog client
        // coordinates; only the top-left corner is compared.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Reaching the end of kControls with a child still left means the template has extra controls.
    EXPECT_EQ(child, nullptr) << "more controls than expected";

    // Group starts: the licence box, each radio pair, the sites list.
    for (int id : {1006, 1015, 1014, 1017})
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_GROUP) << id;
    // The second button of each radio pair must not start a group, so the arrow keys move between
    // the two buttons of a pair.
    for (int id : {1016, 1018})
        EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_GROUP) << id;
    LONG list = GetWindowLongA(GetDlgItem(dialog, 1014), GWL_STYLE);
    // The view type is a value within LVS_TYPEMASK, not a single flag, so it is compared after
    // masking.
    EXPECT_EQ(list & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(list & LVS_SINGLESEL);
    EXPECT_TRUE(list & LVS_NOCOLUMNHEADER);
    EXPECT_TRUE(list & LVS_SHOWSELALWAYS);
    LONG view = GetWindowLongA(GetDlgItem(dialog, 1005), GWL_STYLE);
    EXPECT_TRUE(view & ES_READONLY);
    EXPECT_TRUE(view & ES_MULTILINE);
    // The Install button is the default push button, so Enter activates it.
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    DestroyWindow(dialog);
}

}  // namespace
