// The installer's command line as an administrator's script sees it: exit
// code, standard output and standard error, for the options that end the run
// before anything is installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "tests/e2e/Harness_win32.h"

using e2e::RunInstaller;
using e2e::RunResult;

namespace {

// The exact usage text, compared byte for byte; it ends with an empty line, and help options print
// it alone with exit code 200.
const char* const kUsage =
    "This program will install Corvane Vantrel 4.10\n"
    "on the machine it is being run on.\n"
    "\n"
    "Vantrel is an SSH2 server for Windows NT/2000/XP/2003.\n"
    "See https://www.corvane.example/vantrel for more information.\n"
    "\n"
    "This program must be run by a user with administrator privileges.\n"
    "If run without command line options, installation will be\n"
    "performed in interactive mode. If run with command line options,\n"
    "installation will be performed in unattended mode.\n"
    "\n"
    "Usage (unattended mode only):\n"
    " VantrelInstaller -installDir=directory OR -site=site-name\n"
    "                  [-acceptEULA] [-force] [-noRollback]\n"
    "                  [-settings=settings-file]\n"
    "\n";

// What a command-line error prints: the error lines, an empty line, the usage.
std::string ErrorOutput(const std::string& errorLines)
{
    // The error lines carry no final newline: the first "\n" ends the last of them and the second
    // makes the empty line, so "Invalid command parameter: -bogus." becomes that line, a blank
    // line, then the usage. Several errors are joined with "\n" by the caller, as in the
    // two-bad-options case.
    return errorLines + "\n\n" + kUsage;
}

// One row of the table: a description that also becomes the test name, the whole argument string,
// the expected exit code and the complete expected standard output.
struct CommandLineCase {
    const char* what;
    const char* arguments;
    unsigned long exitCode;
    std::string out;
};

// Lets gtest print a failing parameter as its description instead of as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.what;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Every row also requires an empty standard error, so these errors must go to standard output
// only.
TEST_P(CommandLine, EndsWithItsExitCodeAndExactOutput)
{
    const CommandLineCase& c = GetParam();
    RunResult r = RunInstaller(c.arguments);
    EXPECT_EQ(c.exitCode, r.exitCode) << c.what;
    EXPECT_EQ(c.out, r.out) << c.what;
    EXPECT_EQ("", r.err) << c.what;
}

// Shared by rows where neither option ends up with a value: a bare "-installDir" counts as
// missing, just like a stray word given alone.
const std::string kMissing = "Missing '-installDir' or '-site' parameter.";

// The case order in the error rows is fixed by the expected text: unknown options are reported
// sorted by name, not in the order given.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        CommandLineCase{"help with a dash", "-?", 200, kUsage},
        CommandLineCase{"help with a slash", "/h", 200, kUsage},
        CommandLineCase{"help in upper case", "-HELP", 200, kUsage},
        CommandLineCase{"help wins over bad options", "-? -bogus", 200, kUsage},
        CommandLineCase{"unknown option", "-installDir=C:\\VantrelE2E\\x -bogus", 201,
                        ErrorOutput("Invalid command parameter: -bogus.")},
        CommandLineCase{"two bad options in name order", "-installDir=C:\\VantrelE2E\\x -zeta -alpha=1", 201,
                        ErrorOutput("Invalid command parameter: -alpha=1.\n"
                                    "Invalid command parameter: -zeta.")},
        CommandLineCase{"a flag given a value", "-installDir=C:\\VantrelE2E\\x -force=yes", 201,
                        ErrorOutput("Invalid command parameter: -force=yes.")},
        CommandLineCase{"installDir without a value", "-installDir", 201, ErrorOutput(kMissing)},
        CommandLineCase{"stray word alone", "word", 201, ErrorOutput(kMissing)},
        CommandLineCase{"stray word next to a valid installDir", "word -installDir=C:\\VantrelE2E\\x", 201,
                        ErrorOutput("Invalid command option: word.")},
        CommandLineCase{"site and installDir mismatching",
                        "-site=Vantrel-Lab -installDir=C:\\VantrelE2E\\Other", 201,
                        ErrorOutput("Mismatching '-installDir' and '-site' parameters.")},
        CommandLineCase{"site and installDir of another named site",
                        "-site=Vantrel-Lab -installDir=C:\\VantrelE2E\\Vantrel-Test", 201,
                        ErrorOutput("Mismatching '-installDir' and '-site' parameters.")},
        CommandLineCase{"site climbing into Program Files with a forward slash", "-site=Vantrel-x/.. -acceptEULA",
                        201, ErrorOutput("Invalid '-site' parameter: Vantrel-x/...")},
        CommandLineCase{"site aimed at the Windows folder", "-site=Vantrel-x/../../../Windows -acceptEULA", 201,
                        ErrorOutput("Invalid '-site' parameter: Vantrel-x/../../../Windows.")}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
        // Builds the test name from the description, turning each character that is not a letter
        // or digit into '_', so "help with a dash" becomes "help_with_a_dash".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(CommandLineMode, NoArgumentsIsInteractiveAndClosingTheDialogExits202Silently)
{
    // Started before the installer so that it can close the installer's dialog while the run
    // blocks; its own exit code is checked only after the installer has returned.
    e2e::Background closer(e2e::BuildPath("tests\\tools\\InstallerPilot.exe"),
                           "--timeout=60 \"dialog=Corvane Vantrel 4.10 Installer\" close gone");
    // An empty argument string means interactive mode, which here must end with 202 and print
    // nothing on either stream.
    RunResult r = RunInstaller("");
    EXPECT_EQ(0u, closer.Finish().exitCode);
    EXPECT_EQ(202u, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
}

// Without -acceptEULA nothing is installed; the one line on standard error
// names the option so that a script's author knows what to add.
TEST(CommandLineMode, UnattendedWithoutAcceptEulaExits140WithOneLineOnStandardError)
{
    const std::string dir = e2e::ScratchDir("NoEula");
    // Flags in mixed case and with either prefix are accepted as options, yet none of them is
    // -acceptEULA, so each run must stop with 140.
    for (const char* flag : {"/FORCE", "-force", "-FoRcE", "-noRollback"}) {
        RunResult r = RunInstaller("-installDir=" + dir + "\\Vantrel " + flag);
        EXPECT_EQ(140u, r.exitCode) << flag;
        EXPECT_EQ("", r.out) << flag;
        EXPECT_NE(std::string::npos, r.err.find("-acceptEULA")) << r.err;
        // Exactly one newline means exactly one terminated line on standard error.
        EXPECT_EQ(1u, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        // The target folder must not exist afterwards, so nothing was created before the run
        // stopped.
        EXPECT_FALSE(e2e::DirExists(dir + "\\Vantrel")) << flag;
    }
}

} // namespace
