// Sites whose names an administrator really gives: blanks, several in a row,
// a name that begins with another site's whole name, an ampersand and an
// apostrophe. Installed side by side, each is removed and upgraded through
// what the system itself holds for it (the registered "UninstallString" run
// verbatim, as deployment tools run it, and the Start-menu shortcut's target
// and arguments), and no other site may change on the way.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/support/ShortcutFileReader_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct Site {
    std::string name, dir, startMenu;
};

std::string TempFolder()
{
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    return temp;
}

class SiteNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* name : {"Vantrel-Two", "Vantrel-Two Words", "Vantrel-Two  Words", "Vantrel-R&D's Lab"}) {
            sites_.push_back({name, root_ + "\\" + name, e2e::ProgramsFolder() + "\\Corvane " + name});
            Cleanup(sites_.back());
        }
    }

    void TearDown() override
    {
        for (const Site& site : sites_)
            Cleanup(site);
        e2e::RemoveTree(root_);
    }

    static void Cleanup(const Site& site)
    {
        e2e::DeleteRegTree(kUninstallKey + "\\" + site.name);
        e2e::RemoveTree(site.startMenu);
        DeleteServicesUnder(site.dir);
    }

    void InstallAll() const
    {
        for (const Site& site : sites_) {
            const RunResult r = e2e::RunInstaller("\"-installDir=" + site.dir + "\" -acceptEULA");
            ASSERT_EQ(0u, r.exitCode) << site.name << "\n" << r.out;
        }
    }

    // Everything of every site but the one given: files, Start-menu folder,
    // Uninstall entry, service.
    e2e::Snapshot AllBut(const Site& except) const
    {
        std::vector<std::string> folders, keys;
        for (const Site& site : sites_) {
            if (site.name == except.name)
                continue;
            folders.push_back(site.dir);
            folders.push_back(site.startMenu);
            keys.push_back(kUninstallKey + "\\" + site.name);
        }
        e2e::Snapshot snap = e2e::TakeSnapshot(folders, keys);
        for (const Site& site : sites_) {
            if (site.name != except.name)
                snap.entries["service of " + site.name] = std::to_string(ServicesUnder(site.dir).size());
        }
        return snap;
    }

    static std::string Registered(const Site& site)
    {
        std::string command;
        EXPECT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site.name, "UninstallString", command)) << site.name;
        return command;
    }

    static void ExpectGone(const Site& site, const RunResult& r)
    {
        EXPECT_EQ(0u, r.exitCode) << site.name << "\n" << r.out;
        EXPECT_TRUE(e2e::WaitUntilGone(site.dir, 10000)) << site.name << "\n" << r.out;
        EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + site.name)) << site.name;
        EXPECT_TRUE(ServicesUnder(site.dir).empty()) << site.name;
    }

    std::string root_;
    std::vector<Site> sites_;
};

TEST_F(SiteNames, EachSiteIsRemovedAloneThroughItsRegisteredStringAndItsShortcut)
{
    InstallAll();
    // Longest names first: the registered string of "Vantrel-Two Words" once
    // removed "Vantrel-Two".
    for (auto site = sites_.rbegin(); site != sites_.rend(); ++site) {
        const e2e::Snapshot others = AllBut(*site);
        const RunResult r = e2e::RunCommandLine(Registered(*site) + " -unat", TempFolder());
        ExpectGone(*site, r);
        EXPECT_EQ("", e2e::Differences(others, AllBut(*site))) << site->name << "\n" << r.out;
    }

    InstallAll();
    // The other way round, through the shortcut as the shell starts it.
    for (const Site& site : sites_) {
        const ShortcutContents link = ReadShortcutFile(site.startMenu + "\\Uninstall " + site.name + ".lnk");
        ASSERT_TRUE(link.loaded) << site.name;
        EXPECT_EQ(site.name, link.arguments);
        const e2e::Snapshot others = AllBut(site);
        const RunResult r = e2e::Run(link.target, link.arguments + " -unat");
        ExpectGone(site, r);
        EXPECT_EQ("", e2e::Differences(others, AllBut(site))) << site.name << "\n" << r.out;
    }
}

TEST_F(SiteNames, EachSiteIsUpgradedInPlaceAndNoOtherChanges)
{
    InstallAll();
    std::vector<const Site*> order;
    for (auto site = sites_.rbegin(); site != sites_.rend(); ++site)
        order.push_back(&*site);
    for (const Site& site : sites_)
        order.push_back(&site);
    for (const Site* site : order) {
        const e2e::Snapshot others = AllBut(*site);
        const RunResult r = e2e::RunInstaller("\"-installDir=" + site->dir + "\" -acceptEULA");
        EXPECT_EQ(0u, r.exitCode) << site->name << "\n" << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Uninstalling the existing " + site->name + " 4.10 installation\n"))
            << r.out;
        EXPECT_EQ("", e2e::Differences(others, AllBut(*site))) << site->name << "\n" << r.out;
        EXPECT_TRUE(e2e::FileExists(site->dir + "\\Vantrel.exe")) << site->name;
        EXPECT_EQ(1u, ServicesUnder(site->dir).size()) << site->name;
        std::string version;
        EXPECT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + site->name, "Version", version));
        EXPECT_EQ("4.10", version);
    }
}

}  // namespace
