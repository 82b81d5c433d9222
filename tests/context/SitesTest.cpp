/*
 * Tests the site helpers for a product whose base name the caller passes in. SiteNameForDirectory
 * names a site from an install directory, and IsSiteKeyName tells which registry key names are
 * sites. CollectSites builds the list of sites from key names through a read callback.
 */
#include "context/Sites.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// When the last component starts with the base name in any case followed by a dash, the site is
// the base as passed plus the rest as typed. Trailing backslashes are ignored, and any other
// directory, the empty one included, gives the base name itself.
TEST(SiteNameForDirectory, FollowsTheLastComponent)
{
    struct {
        const char* dir;
        const char* site;
    } cases[] = {
        {"C:\\Program Files\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:\\Program Files\\Vantrel-Lab\\", "Vantrel-Lab"},       // trailing backslash ignored
        {"C:\\Program Files\\Vantrel-Lab\\\\", "Vantrel-Lab"},     // several as well
        {"D:\\x\\vantrel-lab", "Vantrel-lab"},                     // base as spelled, suffix as typed
        {"D:\\x\\VANTREL-Lab2", "Vantrel-Lab2"},
        {"D:\\x\\VantrelLab", "Vantrel"},                          // no dash: default site
        {"D:\\Vantrel-Lab\\sub", "Vantrel"},                       // only the last component counts
        {"C:\\Program Files\\Corvane Vantrel", "Vantrel"},
        {"Vantrel-Solo", "Vantrel-Solo"},                          // no backslash at all
        {"D:\\x\\Vantrel-", "Vantrel-"},
        {"", "Vantrel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteNameForDirectory("Vantrel", c.dir), c.site) << c.dir;
}

// A site key is the base name in any case, either alone or followed by a dash and any suffix, the
// empty suffix included.
TEST(SiteKeyNames, BaseNameOrBaseDashAndAnySuffix)
{
    struct {
        const char* key;
        bool isSite;
    } cases[] = {
        {"Vantrel", true},        {"vantrel", true},     {"Vantrel-Lab", true}, {"VANTREL-x", true},
        {"Vantrel-", true},       {"VantrelLab", false}, {"Vantrel2", false},    {"Vantre", false},
        {"Other-Vantrel", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSiteKeyName("Vantrel", c.key), c.isSite) << c.key;
}

TEST(CollectSites, KeepsSitesWithBothValuesInRegistryOrder)
{
    std::map<std::pair<std::string, std::string>, std::string> values = {
        {{"Vantrel-B", "InstallDir"}, "D:\\Vantrel-B"},
        {{"Vantrel-B", "Version"}, "4.10"},
        {{"Vantrel", "InstallDir"}, "C:\\Program Files\\Corvane Vantrel"},
        {{"Vantrel", "Version"}, "4.07"},
        {{"Vantrel-NoVersion", "InstallDir"}, "D:\\x"},
        {{"Vantrel-NoDir", "Version"}, "4.10"},
        {{"VantrelOther", "InstallDir"}, "D:\\y"},
        {{"VantrelOther", "Version"}, "4.10"},
        {{"Vantrel-Empty", "InstallDir"}, ""},
        {{"Vantrel-Empty", "Version"}, ""},
    };
    // Answers reads from the map. A missing pair gives nullopt, and an empty string is a present
    // value.
    auto read = [&values](const std::string& key, const std::string& value) -> std::optional<std::string> {
        auto it = values.find({key, value});
        if (it == values.end())
            return std::nullopt;
        return it->second;
    };
    // The result follows this key order, not the map's order. The non-site keys, the keys lacking
    // InstallDir or Version, and VantrelOther, which has no dash, are all left out.
    std::vector<std::string> keys = {"Vantrel-B", "Some Other Product", "Vantrel-NoVersion", "Vantrel",
                                     "Vantrel-NoDir", "VantrelOther", "Vantrel-Empty"};

    std::vector<SiteInfo> sites = CollectSites("Vantrel", keys, read);
    // Three sites remain: Vantrel-B, Vantrel and Vantrel-Empty, in key order.
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[0].name, "Vantrel-B");
    EXPECT_EQ(sites[0].installDir, "D:\\Vantrel-B");
    EXPECT_EQ(sites[0].version, "4.10");
    EXPECT_EQ(sites[1].name, "Vantrel");
    EXPECT_EQ(sites[1].installDir, "C:\\Program Files\\Corvane Vantrel");
    EXPECT_EQ(sites[1].version, "4.07");
    // Present but empty values are values: the site is listed.
    EXPECT_EQ(sites[2].name, "Vantrel-Empty");
    EXPECT_EQ(sites[2].installDir, "");
}

}  // namespace
