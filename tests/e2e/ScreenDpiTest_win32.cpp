// The dialog on screens of 96 and 144 DPI (100 % and 150 %). The installer
// declares itself aware of the system's DPI, so Windows does not stretch its
// window as a bitmap: the dialog lays itself out from the system font, and
// must come out whole at any DPI. The real installer is started at each DPI
// (Wine takes it from the current user's "LogPixels" at every program's
// start), and the pilot, as aware of the DPI as the installer, reads where
// every control ended up.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The screen's DPI for the programs started while the object lives; the
// value that was there before (or its absence) comes back when it goes.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD dpi)
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD size = sizeof m_old;
        m_had = RegQueryValueExA(m_key, "LogPixels", nullptr, &m_type, m_old, &size) == ERROR_SUCCESS;
        m_oldSize = size;
        m_set = RegSetValueExA(m_key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
                ERROR_SUCCESS;
    }

    ~ScreenDpi()
    {
        if (!m_key)
            return;
        if (m_had)
            RegSetValueExA(m_key, "LogPixels", 0, m_type, m_old, m_oldSize);
        else
            RegDeleteValueA(m_key, "LogPixels");
        RegCloseKey(m_key);
    }

    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

    bool Set() const { return m_set; }

private:
    HKEY m_key = nullptr;
    bool m_had = false;
    bool m_set = false;
    DWORD m_type = 0;
    BYTE m_old[64] = {};
    DWORD m_oldSize = 0;
};

struct Control {
    int id = 0;
    std::string className;
    RECT place = {};
};

std::ostream& operator<<(std::ostream& os, const Control& c)
{
    return os << c.id << " " << c.className << " (" << c.place.left << "," << c.place.top << ")-(" << c.place.right
              << "," << c.place.bottom << ")";
}

struct DialogLayout {
    long width = 0;
    long height = 0;
    std::vector<Control> controls;
};

// What the pilot's "layout" step printed.
DialogLayout ReadLayout(const std::string& pilotOut)
{
    DialogLayout layout;
    std::istringstream lines(pilotOut);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "client") {
            words >> layout.width >> layout.height;
            continue;
        }
        Control c;
        c.id = std::atoi(first.c_str());
        if (c.id != 0 && words >> c.className >> c.place.left >> c.place.top >> c.place.right >> c.place.bottom)
            layout.controls.push_back(c);
    }
    return layout;
}

// Every control that leaves the client area or overlaps another, one per
// line; empty when the dialog came out whole. The dialog has no group box,
// so no control may lie on another: a group box added one day needs a rule
// of its own here (its frame may hold controls, never cut through one).
std::string Flaws(const DialogLayout& layout)
{
    std::ostringstream flaws;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const Control& c = layout.controls[i];
        if (c.place.left < 0 || c.place.top < 0 || c.place.right > layout.width || c.place.bottom > layout.height)
            flaws << c << " leaves the client area " << layout.width << "x" << layout.height << "\n";
        for (size_t j = i + 1; j < layout.controls.size(); ++j) {
            RECT both = {};
            if (IntersectRect(&both, &c.place, &layout.controls[j].place))
                flaws << c << " overlaps " << layout.controls[j] << "\n";
        }
    }
    return flaws.str();
}

class DialogAtScreenDpi : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::string& site : sites_)
            e2e::DeleteRegTree(kUninstallKey + "\\" + site);
    }

    // An installed site as the dialog lists it: its Uninstall entry only.
    void ListSite(const std::string& name, const std::string& dir, const std::string& version)
    {
        sites_.push_back(name);
        e2e::WriteRegString(kUninstallKey + "\\" + name, "InstallDir", dir);
        e2e::WriteRegString(kUninstallKey + "\\" + name, "Version", version);
    }

    // The dialog as the installer lays it out at that DPI, closed with
    // Cancel once read.
    DialogLayout Look(DWORD dpi)
    {
        ScreenDpi screen(dpi);
        EXPECT_TRUE(screen.Set()) << dpi;
        e2e::Background pilot(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"),
                              "--timeout=90 \"dialog=Corvane Vantrel 4.10 Installer\" layout click=Cancel gone");
        const e2e::RunResult installer = e2e::RunInstaller("");
        const e2e::RunResult read = pilot.Finish();
        EXPECT_EQ(0u, read.exitCode) << dpi << read.out << read.err;
        EXPECT_EQ(202u, installer.exitCode) << dpi << installer.out;
        return ReadLayout(read.out);
    }

    std::vector<std::string> sites_;
};

TEST_F(DialogAtScreenDpi, EveryControlStaysInsideTheWindowAndApartFromTheOthers)
{
    struct State {
        const char* name;
        bool sitesListed;
    };
    for (const State& state : {State{"FirstInstallation", false}, State{"SitesListed", true}}) {
        if (state.sitesListed) {
            // Two rows: the list's height is found by the dialog at run time.
            ListSite("Vantrel-DpiOne", "C:\\Sites\\Vantrel-DpiOne", "4.07");
            ListSite("Vantrel-DpiTwo", "C:\\Sites\\Vantrel-DpiTwo", "4.10");
        }
        long width96 = 0;
        for (DWORD dpi : {96u, 144u}) {
            SCOPED_TRACE(std::string(state.name) + " at " + std::to_string(dpi) + " DPI");
            const DialogLayout layout = Look(dpi);
            // Every control the dialog shows was read: the list only with sites.
            ASSERT_GE(layout.controls.size(), state.sitesListed ? 19u : 18u);
            EXPECT_EQ("", Flaws(layout));
            if (dpi == 96)
                width96 = layout.width;
            else
                // Laid out at 144 DPI for real, not at 96 and scaled: half as
                // wide again, to the rounding of the font's sizes.
                EXPECT_NEAR(1.5, static_cast<double>(layout.width) / width96, 0.1) << layout.width << " " << width96;
        }
    }
}

}  // namespace
