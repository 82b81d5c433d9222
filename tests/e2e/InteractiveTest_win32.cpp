// Interactive installations, run the way a person runs them: the installer
// started without options, and InstallerPilot beside it finding the dialog
// and the boxes by their captions, reading them, typing the folder, ticking
// the licence, pressing the buttons and answering the questions. The machine
// is looked at afterwards.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// TearDown deletes each used site's entry under this key, and Machine includes the key in its
// snapshots, so a run that leaves or changes an entry shows up as a difference.
const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The COM class key is deleted both before and after each test, so a key left by an earlier run
// cannot hide or fake a change made by this one.
const std::string kClassKey = std::string("HKEY_LOCAL_MACHINE\\") + VANTREL_CFGMANIP_CLASS_KEY;
const std::string kDialog = "dialog=Corvane Vantrel 4.10 Installer";
const std::string kAcceptLicence = "click=I agree to accept all the terms of this License Agreement";
const std::string kCompleted = "answer=Installation Completed=OK";
// This is the pilot's own printout of the completion box, so it is looked for in pilot.out and not
// in the installer's output.
const std::string kCompletedBox = "box: Installation Completed: Corvane Vantrel 4.10 installation completed.";

// Returns the common Administrative Tools folder, where TearDown looks for each site's "<site>
// Control Panel.lnk" and which Machine includes in its snapshots.
std::string AdminToolsFolder()
{
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_ADMINTOOLS, FALSE);
    return path;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Interactive : public ::testing::Test {
protected:
    // Each test gets a scratch folder named after it; "log" receives the sample programs'
    // started.log through VANTREL_SAMPLE_LOG_DIR, and "Sites" holds the install folders that
    // UseSite hands out.
    void SetUp() override
    {
        root_ = e2e::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        logDir_ = root_ + "\\log";
        CreateDirectoryA(logDir_.c_str(), nullptr);
        CreateDirectoryA((root_ + "\\Sites").c_str(), nullptr);
        DeleteCfgManipClassKey();
    }

    // Cleans up for every site registered through UseSite even when a test failed halfway;
    // services under the scratch folder are deleted before the folder itself is removed.
    void TearDown() override
    {
        for (const std::string& site : sites_) {
            e2e::DeleteRegTree(kUninstallKey + "\\" + site);
            e2e::RemoveTree(e2e::ProgramsFolder() + "\\Corvane " + site);
            e2e::RemoveTree(AdminToolsFolder() + "\\" + site + " Control Panel.lnk");
        }
        DeleteServicesUnder(root_);
        DeleteCfgManipClassKey();
        e2e::RemoveTree(root_);
    }

    // A named site of this test, in its scratch folder.
    std::string UseSite(const std::string& name)
    {
        // Recording the name here is what makes TearDown remove this site's entry, Start menu
        // folder and shortcut.
        sites_.push_back(name);
        return root_ + "\\Sites\\" + name;
    }

    // The state compared before and after a run: the sites' folders, the Start menu programs,
    // Administrative Tools, the Uninstall and class keys, and the services. Differences returns ""
    // when two snapshots match.
    e2e::Snapshot Machine() const
    {
        e2e::Snapshot snap = e2e::TakeSnapshot({root_ + "\\Sites", e2e::ProgramsFolder(), AdminToolsFolder()},
                                               {kUninstallKey, kClassKey});
        e2e::AddServices(snap);
        return snap;
    }

    // The installer without options (or with nothing but a log), and the
    // pilot going through the steps; pilot receives what the pilot printed
    // and its exit code.
    RunResult RunInteractive(const std::vector<std::string>& steps, RunResult& pilot, Env env = {},
                             const std::string& installerArguments = "")
    {
        // Each step is quoted so that captions with spaces stay one argument, e.g. the step
        // "click=Install" becomes the argument "\"click=Install\"".
        std::string arguments = "--timeout=90";
        for (const std::string& step : steps)
            arguments += " \"" + step + "\"";
        // env is taken by value, so adding the log folder does not change the caller's list; both
        // the installer and the programs it starts inherit it.
        env.push_back({"VANTREL_SAMPLE_LOG_DIR", logDir_});
        // The pilot is started first and runs alongside the installer; its output is collected
        // only after RunInstaller has returned the installer's result.
        e2e::Background driver(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"), arguments);
        RunResult installer = e2e::RunInstaller(installerArguments, env);
        pilot = driver.Finish();
        return installer;
    }

    // The sample programs' record of how they were started; the control
    // panel is not waited for, so its line may come a little later.
    std::string StartLogOnceItHas(const std::string& wanted) const
    {
        // Polls up to 100 times at 100 ms, about 10 seconds, and returns the last content read
        // even if wanted never appeared, so the caller's check prints the actual log.
        std::string log;
        for (int i = 0; i < 100; ++i) {
            log = e2e::ReadWholeFile(logDir_ + "\\started.log");
            if (Contains(log, wanted))
                break;
            Sleep(100);
        }
        return log;
    }

    std::string root_;
    std::string logDir_;
    std::vector<std::string> sites_;
};

TEST_F(Interactive, APersonInstallsANamedSiteAndTheControlPanelStarts)
{
    const std::string dir = UseSite("Vantrel-Dialog");
    sites_.back() = "Vantrel-Dialog";
    RunResult pilot;
    // The first "show" lists the controls as the dialog opens; the second lists them after the
    // folder has been typed and the licence ticked, which the checks below compare.
    RunResult r = RunInteractive({kDialog, "show", "type=Location:=" + dir, kAcceptLicence, "show", "click=Install",
                                  kCompleted},
                                 pilot);

    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    // Before the licence is accepted Install is disabled; the folder typed
    // picks the named site and fills in its name.
    const size_t secondLook = pilot.out.find("Button - enabled Cancel\n");
    ASSERT_NE(std::string::npos, secondLook) << pilot.out;
    const std::string before = pilot.out.substr(0, secondLook), after = pilot.out.substr(secondLook + 1);
    // In the listings, "o" marks an unticked box and "x" a ticked one.
    EXPECT_TRUE(Contains(before, "Button o enabled I agree to accept all the terms of this License Agreement\n"));
    EXPECT_TRUE(Contains(before, "Button - disabled Install\n")) << before;
    EXPECT_TRUE(Contains(after, "Button x enabled I agree to accept all the terms of this License Agreement\n"));
    EXPECT_TRUE(Contains(after, "Button - enabled Install\n")) << after;
    EXPECT_TRUE(Contains(after, "Button x enabled Install new named site:\n")) << after;
    // For the folder Vantrel-Dialog, the name box shows Dialog.
    EXPECT_TRUE(Contains(after, "Edit - enabled Dialog\n")) << after;
    EXPECT_TRUE(Contains(pilot.out, kCompletedBox)) << pilot.out;
    EXPECT_TRUE(Contains(r.out, "Corvane Vantrel 4.10 installation completed.\n")) << r.out;

    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(dir + "\\uninst.exe"));
    std::string installed;
    EXPECT_TRUE(e2e::ReadRegString(kUninstallKey + "\\Vantrel-Dialog", "InstallDir", installed));
    EXPECT_EQ(dir, installed);
    EXPECT_FALSE(ServicesUnder(dir).empty());

    // Waits for hostctrl.exe, because the installer does not wait for the control panel to start.
    const std::string log = StartLogOnceItHas("hostctrl.exe");
    EXPECT_TRUE(Contains(log, "Vantrel.exe: \"" + dir + "\\Vantrel.exe\" -install -interactive")) << log;
    EXPECT_TRUE(Contains(log, "hostctrl.exe: \"" + dir + "\\hostctrl.exe\" -FirstTime")) << log;
}

TEST_F(Interactive, WithTheControlPanelUntickedNoneStarts)
{
    const std::string dir = UseSite("Vantrel-NoPanel");
    sites_.back() = "Vantrel-NoPanel";
    RunResult pilot;
    // Clicking the "when done" box unticks it before Install, so no control panel should be
    // started.
    RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence,
                                  "click=Run Vantrel Control Panel when done", "click=Install", kCompleted},
                                 pilot);
    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    // Gives a control panel that was started by mistake a second to write its line before the log
    // is checked for its absence.
    Sleep(1000);
    const std::string log = e2e::ReadWholeFile(logDir_ + "\\started.log");
    EXPECT_TRUE(Contains(log, "-install -interactive")) << log;
    EXPECT_FALSE(Contains(log, "hostctrl.exe")) << log;
}

// Cancel and the close box end the installer with 202 before anything is
// done, and nothing is printed.
TEST_F(Interactive, CancelAndTheCloseBoxEnd202WithNothingInstalled)
{
    const std::string dir = UseSite("Vantrel-Never");
    sites_.back() = "Vantrel-Never";
    const e2e::Snapshot before = Machine();
    // Both ways of leaving are compared with the single snapshot taken before, so the second pass
    // also shows that the first left nothing behind.
    for (const char* leave : {"click=Cancel", "close"}) {
        RunResult pilot;
        RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence, leave, "gone"}, pilot);
        EXPECT_EQ(0u, pilot.exitCode) << leave << pilot.out << pilot.err;
        EXPECT_EQ(202u, r.exitCode) << leave;
        EXPECT_EQ("", r.out) << leave;
        EXPECT_EQ("", e2e::Differences(before, Machine())) << leave;
    }
}

// The dialog loads the libraries of its controls itself, before it shows.
TEST_F(Interactive, TheDialogLoadsTheLibrariesOfItsControls)
{
    // Here the pilot only closes the dialog; it runs beside RunInstallerWatchingLibraries, which
    // records the libraries the installer loaded.
    e2e::Background closer(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"), "--timeout=60 \"" + kDialog + "\" close gone");
    std::vector<std::string> libraries;
    RunResult r = e2e::RunInstallerWatchingLibraries("", libraries);
    EXPECT_EQ(0u, closer.Finish().exitCode);
    EXPECT_EQ(202u, r.exitCode) << r.out;

    for (const char* control : {"comctl32.dll", "riched20.dll"})
        EXPECT_TRUE(e2e::HasLibrary(libraries, control)) << control << ":" << e2e::LibraryList(libraries);
}

TEST_F(Interactive, ReinstallingOverAnExistingSiteReplacesIt)
{
    const std::string dir = UseSite("Vantrel-Again");
    sites_.back() = "Vantrel-Again";
    RunResult first = e2e::RunInstaller("-installDir=\"" + dir + "\" -acceptEULA");
    ASSERT_EQ(0u, first.exitCode) << first.out;
    const std::string leftBehind = dir + "\\from-the-first.txt";
    e2e::WriteWholeFile(leftBehind, "kept by nobody");

    RunResult pilot;
    RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence, "show", "click=Replace",
                                  kCompleted},
                                 pilot);
    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    // The folder of an installed site of the same version: a replacement.
    EXPECT_TRUE(Contains(pilot.out, "Button x enabled Replace existing Vantrel site:")) << pilot.out;
    EXPECT_TRUE(Contains(pilot.out, "Button - enabled Replace\n")) << pilot.out;
    EXPECT_TRUE(Contains(r.out, "Uninstalling the existing Vantrel-Again 4.10 installation")) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-Again"));
    // Exactly one service shows that the old site's service was removed before the new one was
    // registered.
    EXPECT_EQ(1u, ServicesUnder(dir).size());
}

// The service registration fails (the sample server is told so through the
// environment): the question is answered as the person decides.
TEST_F(Interactive, AFailureAnsweredNoEndsWithTheStepsCodeAndRollsBack)
{
    const std::string dir = UseSite("Vantrel-SaidNo");
    sites_.back() = "Vantrel-SaidNo";
    const e2e::Snapshot before = Machine();
    RunResult pilot;
    RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence, "click=Install",
                                  "answer=Service Registration Failed=&No"},
                                 pilot, {{"VANTREL_SAMPLE_SERVICE_EXIT", "1"}});
    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_TRUE(Contains(pilot.out, "box: Service Registration Failed: Warning: service '" + dir +
                                        "\\Vantrel.exe' registration failed.")) << pilot.out;
    EXPECT_TRUE(Contains(pilot.out, "Do you want to continue with the installation anyway?")) << pilot.out;
    EXPECT_EQ(110u, r.exitCode) << r.out;
    EXPECT_TRUE(Contains(r.out, "Installation canceled by user (service registration failed)\n")) << r.out;
    EXPECT_FALSE(Contains(r.out, "installation completed")) << r.out;
    // An unchanged machine after exit code 110 shows that answering No rolled back everything done
    // so far.
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

TEST_F(Interactive, AFailureAnsweredYesGoesOnToTheEnd)
{
    const std::string dir = UseSite("Vantrel-SaidYes");
    sites_.back() = "Vantrel-SaidYes";
    RunResult pilot;
    RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence, "click=Install",
                                  "answer=Service Registration Failed=&Yes", kCompleted},
                                 pilot, {{"VANTREL_SAMPLE_SERVICE_EXIT", "1"}});
    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_TRUE(Contains(pilot.out, kCompletedBox)) << pilot.out;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::RegKeyExists(kUninstallKey + "\\Vantrel-SaidYes"));
    // Answering Yes continues without the failed service, so the installation completes with no
    // service under the folder.
    EXPECT_TRUE(ServicesUnder(dir).empty());
}

}  // namespace

namespace {

// Lines that the log holds beyond standard output; lines starting with two spaces are the further
// lines of a box's text between its "Message box" line and its "Answer:" line.
bool IsDialogOrBoxLine(const std::string& line)
{
    for (const char* start : {"Dialog: ", "Install folder: ", "Site: ", "Licence accepted: ",
                              "Control panel when done: ", "Message box \"", "  ", "Answer: "}) {
        if (line.compare(0, std::strlen(start), start) == 0)
            return true;
    }
    return false;
}

// A log is the one option that keeps the dialog: what the dialog settled,
// the boxes' texts and the answers go into the log among the lines of
// standard output. Closing the dialog is logged too.
TEST_F(Interactive, WithALogTheDialogsChoicesAndTheBoxesAreLogged)
{
    const std::string dir = UseSite("Vantrel-Logged");
    const std::string log = root_ + "\\interactive.log";
    RunResult pilot;
    // The same log path is used for both runs, so the log holds the cancelled run first and the
    // installation after it.
    RunResult closed = RunInteractive({kDialog, "click=Cancel", "gone"}, pilot, {}, "-log=" + log);
    EXPECT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(202u, closed.exitCode) << closed.out;

    RunResult r = RunInteractive({kDialog, "type=Location:=" + dir, kAcceptLicence,
                                  "click=Run Vantrel Control Panel when done", "click=Install",
                                  "answer=Service Registration Failed=&Yes", kCompleted},
                                 pilot, {{"VANTREL_SAMPLE_SERVICE_EXIT", "1"}}, "-log=" + log);
    ASSERT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));

    const std::vector<std::string> lines = e2e::ReadLogLines(log);
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    ASSERT_EQ(2u, e2e::LogHeaders(lines).size()) << all;
    EXPECT_EQ(e2e::LogExitLines(lines), (std::vector<std::string>{"==== Exit code 202", "==== Exit code 0"})) << all;
    const std::vector<std::string> closedRun = {"Mode: interactive", "Dialog: closed without installing",
                                                "==== Exit code 202"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 8), closedRun) << all;

    const std::vector<std::string> installRun(lines.begin() + 8, lines.end());
    EXPECT_EQ(installRun[5], "Mode: interactive") << all;
    const std::vector<std::string> settled = {"Dialog: install", "Install folder: " + dir, "Site: Vantrel-Logged",
                                              "Licence accepted: yes", "Control panel when done: no"};
    EXPECT_EQ(std::vector<std::string>(installRun.begin() + 6, installRun.begin() + 11), settled) << all;
    const std::string question = "Message box \"Service Registration Failed\": Warning: service '" + dir +
                                 "\\Vantrel.exe' registration failed.";
    const auto asked = std::find(installRun.begin(), installRun.end(), question);
    ASSERT_NE(installRun.end(), asked) << all;
    // The search for the answer starts at the question, so it must come after it; the all_of check
    // then requires every line between them to be indented.
    const auto answered = std::find(asked, installRun.end(), "Answer: Yes");
    EXPECT_NE(installRun.end(), answered) << all;
    EXPECT_TRUE(std::all_of(asked + 1, answered, [](const std::string& line) { return line.compare(0, 2, "  ") == 0; }))
        << all;
    EXPECT_NE(installRun.end(), std::find(installRun.begin(), installRun.end(),
                                          "Message box \"Installation Completed\": Corvane Vantrel 4.10 installation "
                                          "completed."))
        << all;

    std::vector<std::string> printed;
    for (const std::string& line : e2e::LogBody(installRun)) {
        if (!IsDialogOrBoxLine(line))
            printed.push_back(line);
    }
    // With the dialog and box lines removed, the log body must equal what the installer printed;
    // COM server lines are dropped from both sides before they are compared.
    EXPECT_EQ(e2e::WithoutComServerLines(printed), e2e::WithoutComServerLines(r.OutLines())) << all;
}

// Started with nothing but a log that cannot be opened, the installer says
// why in a box as well, since nobody may see its console, and opens no
// dialog.
TEST_F(Interactive, ALogThatCannotBeOpenedIsSaidInABoxAndEndsWith201)
{
    // The "missing" folder is never created, so opening the log fails with Windows error 3, path
    // not found.
    const std::string log = root_ + "\\missing\\interactive.log";
    const e2e::Snapshot before = Machine();
    RunResult pilot;
    RunResult r = RunInteractive({"answer=Installation Aborted=OK"}, pilot, {}, "-log=" + log);
    EXPECT_EQ(0u, pilot.exitCode) << pilot.out << pilot.err;
    EXPECT_EQ(201u, r.exitCode) << r.out;
    const std::string reason = "Cannot open the log file '" + log + "' for appending: Windows error 3: ";
    EXPECT_TRUE(Contains(pilot.out, "box: Installation Aborted: " + reason)) << pilot.out;
    // Only the start of the first printed line is compared, because the system's text for the
    // error follows the reason.
    EXPECT_EQ(r.OutLines().at(0).compare(0, reason.size(), reason), 0) << r.out;
    // substr(7) removes "dialog=" and leaves the dialog caption; its absence from the pilot's
    // output shows that no dialog was found.
    EXPECT_FALSE(Contains(pilot.out, kDialog.substr(7))) << pilot.out;
    EXPECT_EQ("", e2e::Differences(before, Machine()));
}

}  // namespace
