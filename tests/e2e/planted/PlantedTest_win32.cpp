// Nothing planted beside the installer runs. The installer runs as an
// administrator from folders anyone may write to, and its uninstaller from
// the temporary folder: libraries planted there under the names of system
// libraries, and programs planted at the blanks of the install path, must
// never run with those rights.
//
// Wine prefers its built-in libraries: these tests run with Windows' search
// order for every planted name (WINEDLLOVERRIDES "<name>=n,b", set by the
// build for this test program; see CMakeLists.txt for how the names were
// found). PlantedDll.dll, copied under each name, records each load in a
// file that must stay empty.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kSite = "Vantrel-Planted";

// "version,bcrypt,...", from the build.
std::vector<std::string> PlantedNames()
{
    std::vector<std::string> names;
    std::string list = PLANTED_NAMES;
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        names.push_back(list.substr(start, comma - start) + ".dll");
        start = comma + 1;
    }
    return names;
}

const std::vector<std::string> kPlantedNames = PlantedNames();

// Two names Wine itself takes from beside the program whatever the program
// does, so they are planted in the current directory and the temporary
// folder only: Wine's user32 imports version.dll, which the loader resolves
// beside the program while the process starts, before its first instruction;
// and Wine's uxtheme delay-loads msimg32.dll with the process's original
// search order, ignoring SetDefaultDllDirectories. Windows' user32, a
// KnownDLL, brings no such import, and its delay loads keep to the default
// directories.
bool WineTakesFromBesideTheProgram(const std::string& name)
{
    return name == "version.dll" || name == "msimg32.dll";
}

class Planted : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = e2e::ScratchDir("Planted Here");
        download_ = root_ + "\\download";
        work_ = root_ + "\\work";
        temp_ = root_ + "\\temp";
        logDir_ = root_ + "\\log";
        log_ = root_ + "\\planted.log";
        dir_ = root_ + "\\Sites\\" + kSite;
        for (const std::string& folder : {download_, work_, temp_, logDir_, root_ + "\\Sites"})
            CreateDirectoryA(folder.c_str(), nullptr);
        installer_ = download_ + "\\VantrelInstaller.exe";
        ASSERT_TRUE(CopyFileA(e2e::InstallerPath().c_str(), installer_.c_str(), FALSE));
        const std::string library = e2e::BuildPath("tests\\e2e\\PlantedDll.dll");
        for (const std::string& folder : {download_, work_, temp_}) {
            for (const std::string& name : kPlantedNames) {
                if (folder == download_ && WineTakesFromBesideTheProgram(name))
                    continue;
                ASSERT_TRUE(CopyFileA(library.c_str(), (folder + "\\" + name).c_str(), FALSE)) << folder << name;
            }
        }
        // Without Windows' search order the planted libraries would never be
        // looked at, and every test here would pass for nothing.
        char overrides[4096] = {};
        GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
        ASSERT_NE(std::string(overrides).find(std::string(PLANTED_NAMES) + "=n,b"), std::string::npos)
            << "WINEDLLOVERRIDES is " << overrides;
        Cleanup();
    }

    void TearDown() override
    {
        Cleanup();
        for (const std::string& program : plantedPrograms_)
            DeleteFileA(program.c_str());
        e2e::RemoveTree(root_);
    }

    void Cleanup()
    {
        e2e::DeleteRegTree(kUninstallKey + "\\" + kSite);
        e2e::RemoveTree(e2e::ProgramsFolder() + "\\Corvane " + kSite);
        DeleteServicesUnder(dir_);
        DeleteCfgManipClassKey();
        e2e::RemoveTree(dir_);
    }

    // The log of the planted library, and the planted temporary folder.
    Env PlantedEnv() const
    {
        return {{"VANTREL_PLANTED_LOG", log_},
                {"VANTREL_SAMPLE_LOG_DIR", logDir_},
                {"TMP", temp_},
                {"TEMP", temp_}};
    }

    std::string PlantedLoads() const { return e2e::ReadWholeFile(log_); }

    std::string root_, download_, work_, temp_, logDir_, log_, dir_, installer_;
    std::vector<std::string> plantedPrograms_;  // some outside root_
};

// The check itself works: a program that does not confine its loads (the
// test's own helper, started the same way) loads the planted library.
TEST_F(Planted, ThePlantedLibraryRecordsItsLoading)
{
    for (const std::string& folder : {download_, work_})
        ASSERT_TRUE(CopyFileA(e2e::BuildPath("tests\\tools\\LoadProbe.exe").c_str(),
                              (folder + "\\LoadProbe.exe").c_str(), FALSE));
    for (const std::string& name : kPlantedNames) {
        const std::string where = WineTakesFromBesideTheProgram(name) ? work_ : download_;
        RunResult r = e2e::RunIn(where + "\\LoadProbe.exe", name, work_, PlantedEnv());
        EXPECT_EQ(0u, r.exitCode) << name << r.out << r.err;
        EXPECT_NE(std::string::npos, PlantedLoads().find(where + "\\" + name + "\r\n")) << name << PlantedLoads();
    }
}

TEST_F(Planted, NoneLoadsInAnUnattendedInstallationNorInTheRemoval)
{
    RunResult r = e2e::RunIn(installer_, "\"-installDir=" + dir_ + "\" -acceptEULA", work_, PlantedEnv());
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir_ + "\\Vantrel.exe"));
    EXPECT_EQ("", PlantedLoads());

    // The registered uninstaller, started from the planted folder: it hands
    // over to a copy of itself in the (planted) temporary folder.
    r = e2e::RunIn(dir_ + "\\uninst.exe", "\"" + kSite + "\" -unat", work_, PlantedEnv());
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir_, 20000)) << r.out;
    EXPECT_FALSE(e2e::RegKeyExists(kUninstallKey + "\\" + kSite));
    EXPECT_EQ("", PlantedLoads());
}

TEST_F(Planted, NoneLoadsWhileTheDialogIsOpen)
{
    std::string arguments = "--timeout=90";
    for (const std::string& step :
         {std::string("dialog=Corvane Vantrel 4.10 Installer"), "type=Location:=" + dir_,
          std::string("click=I agree to accept all the terms of this License Agreement"), std::string("show"),
          std::string("click=Install"), std::string("answer=Installation Completed=OK")})
        arguments += " \"" + step + "\"";
    e2e::Background pilot(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"), arguments);
    RunResult r = e2e::RunIn(installer_, "", work_, PlantedEnv());
    const RunResult driven = pilot.Finish();
    ASSERT_EQ(0u, driven.exitCode) << driven.out << driven.err;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    // The dialog showed the licence, which takes the rich-text library.
    std::string shown = driven.out;
    for (char& c : shown)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    EXPECT_NE(std::string::npos, shown.find("richedit20a")) << driven.out;
    EXPECT_TRUE(e2e::FileExists(dir_ + "\\Vantrel.exe"));
    EXPECT_EQ("", PlantedLoads());
}

// Programs planted at every blank of the install path ("C:\...\Planted.exe"
// for "C:\...\Planted Here\...") never start; the server's install command
// runs the server with its options all the same.
TEST_F(Planted, ProgramsAtTheBlanksOfTheInstallPathNeverStart)
{
    const std::string dir = root_ + "\\Sites\\Two Words\\" + kSite;
    const std::string sample = e2e::BuildPath("payload\\hostctrl.exe");
    std::vector<std::string>& planted = plantedPrograms_;
    for (size_t blank = dir.find(' '); blank != std::string::npos; blank = dir.find(' ', blank + 1))
        planted.push_back(dir.substr(0, blank) + ".exe");
    ASSERT_GE(planted.size(), 2u);
    CreateDirectoryA((root_ + "\\Sites\\Two Words").c_str(), nullptr);
    for (const std::string& program : planted)
        ASSERT_TRUE(CopyFileA(sample.c_str(), program.c_str(), FALSE)) << program;

    Env env = {{"VANTREL_SAMPLE_LOG_DIR", logDir_}};
    RunResult r = e2e::RunIn(installer_, "\"-installDir=" + dir + "\" -acceptEULA", work_, env);
    const std::string log = e2e::ReadWholeFile(logDir_ + "\\started.log");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_NE(std::string::npos, log.find("Vantrel.exe: \"" + dir + "\\Vantrel.exe\" -install\r\n")) << log;
    for (const std::string& program : planted) {
        const std::string name = program.substr(program.rfind('\\') + 1);
        EXPECT_EQ(std::string::npos, log.find(name + ": ")) << name << " ran:\n" << log;
    }

    r = e2e::RunIn(dir + "\\uninst.exe", "\"" + kSite + "\" -unat", work_, env);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir, 20000)) << r.out;
    const std::string after = e2e::ReadWholeFile(logDir_ + "\\started.log");
    for (const std::string& program : planted) {
        const std::string name = program.substr(program.rfind('\\') + 1);
        EXPECT_EQ(std::string::npos, after.find(name + ": ")) << name << " ran:\n" << after;
    }
    DeleteServicesUnder(dir);
}

}  // namespace
