// The dialog's site-choice rules driven by random sequences of user actions
// over a random list of existing sites. After every action:
//   - at most one row is highlighted, and it is a row of the list;
//   - the folder handed to the installation is the one in the location box;
//   - exactly one of "Replace existing site" and "Install new site" is
//     chosen;
//   - Install is enabled only with the licence accepted.
#include "fuzz/FuzzCheck.h"
#include "ui/SiteChoice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::string text(std::size_t most)
    {
        std::size_t n = byte() % (most + 1);
        std::string s;
        while (n-- > 0 && !empty())
            s.push_back(static_cast<char>(byte()));
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const SiteInfo kSites[] = {
    {"Vantrel", "C:\\Program Files\\Corvane Vantrel", "4.10"},
    {"Vantrel-Lab", "C:\\Sites\\Vantrel-Lab", "4.07"},
    {"Vantrel-Edge", "D:\\Vantrel-Edge\\", "4.9"},
    {"Vantrel-lab", "E:\\Other\\Lab", "4.10"},
};

const char* const kFolders[] = {
    "C:\\Program Files\\Corvane Vantrel", "C:\\Sites\\Vantrel-Lab", "c:\\sites\\VANTREL-LAB\\", "D:\\Vantrel-Edge",
    "C:\\Sites\\Vantrel-", "C:\\Sites\\Vantrel-New", "C:\\Vantrel", "Vantrel-Q", "", "\\", "C:\\Sites\\",
    "E:\\Other\\Lab",
};

void CheckInvariants(const SiteChoice& choice, const InstallerDialogParams& params)
{
    const SiteChoiceControls& c = choice.controls();
    const int rows = static_cast<int>(params.sites.size());
    FUZZ_CHECK(c.selectedSite >= -1 && c.selectedSite < rows);
    FUZZ_CHECK(params.installDir == c.location);
    FUZZ_CHECK(c.replaceChecked != c.newChecked);
    FUZZ_CHECK(!c.installEnabled || c.licenceChecked);

}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    InstallerDialogParams params;
    const std::uint8_t siteMask = in.byte();
    for (std::size_t i = 0; i < sizeof kSites / sizeof kSites[0]; ++i) {
        if (siteMask & (1u << i))
            params.sites.push_back(kSites[i]);
    }
    params.installDir = kFolders[in.byte() % (sizeof kFolders / sizeof kFolders[0])];
    params.acceptEULA = false;

    SiteChoice choice(params);
    choice.start();
    CheckInvariants(choice, params);

    for (int steps = 0; steps < 64 && !in.empty() && choice.result() == SiteChoice::Running; ++steps) {
        const std::uint8_t op = in.byte();
        switch (op % 11) {
        case 0: choice.onLicenceClicked(); break;
        case 1: choice.onControlPanelClicked(); break;
        case 2: choice.onReplaceClicked(); break;
        case 3: choice.onNewSiteClicked(); break;
        case 4: choice.onDefaultSiteClicked(); break;
        case 5: choice.onNamedSiteClicked(); break;
        case 6: choice.onLocationTyped(kFolders[in.byte() % (sizeof kFolders / sizeof kFolders[0])]); break;
        case 7: choice.onLocationTyped(in.text(24)); break;
        case 8: choice.onSiteNameTyped(in.text(12)); break;
        case 9: choice.onRowPicked(static_cast<int>(in.byte() % 6) - 1); break;
        case 10: choice.onInstallClicked(); break;
        }
        CheckInvariants(choice, params);
    }
    return 0;
}
