// ListSites against the real registry of the test prefix. The sites are
// created under names of this test's own and removed again.
#include "context/Sites.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

const char kPrefix[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class ListSitesTest : public testing::Test {
protected:
    // The four keys cover the cases ListSites must tell apart: both values present, Version
    // missing, no hyphen after the base name, and a lower-case name. The last one's InstallDir is
    // written with the final argument true and holds %SystemDrive%, which the test expects
    // expanded.
    const char* const names[4] = {"Vantrel-CmdTestFull", "Vantrel-CmdTestNoVersion", "VantrelCmdTestNoDash",
                                  "vantrel-cmdtestlower"};

    void SetUp() override
    {
        WriteString(JoinPath(kPrefix, names[0]), "InstallDir", "D:\\Sites\\Vantrel-CmdTestFull", false);
        WriteString(JoinPath(kPrefix, names[0]), "Version", "4.10", false);
        WriteString(JoinPath(kPrefix, names[1]), "InstallDir", "D:\\Sites\\Vantrel-CmdTestNoVersion", false);
        WriteString(JoinPath(kPrefix, names[2]), "InstallDir", "D:\\Sites\\VantrelCmdTestNoDash", false);
        WriteString(JoinPath(kPrefix, names[2]), "Version", "4.10", false);
        WriteString(JoinPath(kPrefix, names[3]), "InstallDir", "%SystemDrive%\\lower", true);
        WriteString(JoinPath(kPrefix, names[3]), "Version", "4.07", false);
    }
    void TearDown() override
    {
        // Each of the four keys is deleted whatever the outcome, since gtest runs TearDown after
        // failed assertions too.
        for (const char* name : names)
            DeleteKey(JoinPath(kPrefix, name), true);
    }

    // Returns a pointer into sites, valid only while that vector lives, or nullptr when no entry's
    // name equals name exactly.
    static const SiteInfo* Find(const std::vector<SiteInfo>& sites, const std::string& name)
    {
        auto it = std::find_if(sites.begin(), sites.end(), [&](const SiteInfo& s) { return s.name == name; });
        return it == sites.end() ? nullptr : &*it;
    }
};

TEST_F(ListSitesTest, ListsSiteKeysThatCarryBothValues)
{
    std::vector<SiteInfo> sites = ListSites("Vantrel");

    const SiteInfo* full = Find(sites, "Vantrel-CmdTestFull");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->installDir, "D:\\Sites\\Vantrel-CmdTestFull");
    EXPECT_EQ(full->version, "4.10");

    EXPECT_EQ(Find(sites, "Vantrel-CmdTestNoVersion"), nullptr);
    EXPECT_EQ(Find(sites, "VantrelCmdTestNoDash"), nullptr);

    // The key name as the registry spells it; expandable values expanded.
    const SiteInfo* lower = Find(sites, "vantrel-cmdtestlower");
    ASSERT_NE(lower, nullptr);
    char drive[MAX_PATH] = {};
    // A zero return means the variable is unset, and the expected path could then not be built.
    ASSERT_NE(GetEnvironmentVariableA("SystemDrive", drive, MAX_PATH), 0u);
    EXPECT_EQ(lower->installDir, std::string(drive) + "\\lower");

    // Keys of other products under the same prefix may be listed too; each listed name must still
    // pass IsSiteKeyName.
    for (const SiteInfo& site : sites)
        EXPECT_TRUE(IsSiteKeyName("Vantrel", site.name)) << site.name;
}

TEST_F(ListSitesTest, OtherBaseNameFindsNoneOfThem)
{
    // rfind with start position 0 only matches at the start, so this checks that no listed name
    // begins with Vantrel.
    for (const SiteInfo& site : ListSites("Lanterrow"))
        EXPECT_EQ(site.name.rfind("Vantrel", 0), std::string::npos) << site.name;
}

}  // namespace
