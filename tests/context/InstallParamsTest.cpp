/*
 * Tests InstallParams on any platform: attach reads a CmdLine to settle the interactive mode and
 * the log, and parse reads the flags and settles the install directory from -installDir and -site
 * through an InstallEnvironment. Problems are reported as CmdLine::Err. FakeEnvironment supplies
 * fixed sites, a Program Files folder and a current directory, and counts how often the site list
 * is asked for. The tests follow the installer's order: attach first, then parse, then
 * rejectLeftovers, which reports every option nobody took.
 */
#include "context/InstallParams.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/HostCodePage.h"
#include "RiRavLib/Path.h"
#include "context/CmdLine.h"
#include "context/InstallEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A machine with fixed sites, Program Files folder and current directory.
class FakeEnvironment : public InstallEnvironment {
public:
    // Returned as they are by ListSites.
    std::vector<SiteInfo> sites;
    std::string programFiles = "C:\\Program Files";
    std::string currentDir = "C:\\work";
    // Counts ListSites calls, so a test can prove that no site list was needed.
    int listCalls = 0;

    // Ignores the base name it is given and returns the same list every time.
    std::vector<SiteInfo> ListSites(const std::string&) override
    {
        ++listCalls;
        return sites;
    }
    std::string ProgramFilesFolder() override { return programFiles; }
    // Resolves a path with a few rules in place of the system's. A '|' throws the text of a
    // GetFullPathName error 123. "." gives the current directory. Anything with a drive letter is
    // returned unchanged, with no ".." collapsed. A leading backslash gets the current drive, so
    // "\Apps\V" becomes "C:\Apps\V". Anything else is joined to the current directory, so
    // "Vantrel" becomes "C:\work\Vantrel".
    std::string FullPath(const std::string& dir) override
    {
        if (dir.find('|') != std::string::npos)
            throw InstallError("GetFullPathName() failed: Windows error 123: The syntax is incorrect.");
        if (dir == ".")
            return currentDir;
        if (dir.size() >= 2 && dir[1] == ':')
            return dir;
        if (!dir.empty() && dir[0] == '\\')
            return currentDir.substr(0, 2) + dir;
        return JoinPath(currentDir, dir);
    }
};

// Any word after the program name makes a run unattended, even "/?" or a stray word; an empty line
// counts as interactive.
TEST(InstallParamsAttach, InteractiveOnlyWithNothingButTheProgramName)
{
    struct {
        const char* text;
        bool interactive;
    } cases[] = {
        {"setup.exe", true},
        {"\"C:\\my tools\\setup.exe\"", true},
        {"", true},
        {"setup.exe stray", false},
        {"setup.exe -acceptEULA", false},
        {"setup.exe /?", false},
    };
    for (const auto& c : cases) {
        CmdLine line(std::string(c.text), 7);
        InstallParams params;
        params.attach(line);
        EXPECT_EQ(params.interactive, c.interactive) << c.text;
        // attach keeps a pointer to the very line it was given.
        EXPECT_EQ(params.cmdLine, &line);
        EXPECT_FALSE(params.keepLog) << c.text;
    }
}

// A log leaves every command line in the mode it has without one.
TEST(InstallParamsAttach, ALogKeepsTheMode)
{
    struct {
        const char* text;
        bool interactive;
        bool keepLog;
        const wchar_t* logFile;
        // Leftover reports are compared as whole texts, so an empty string means the leftover
        // check threw nothing.
        const char* leftovers;  // what the leftover check reports; "" for nothing
    } cases[] = {
        {"setup.exe -log=C:\\v.log", true, true, L"C:\\v.log", ""},
        {"setup.exe /LOG=\"C:\\My Logs\\v.log\"", true, true, L"C:\\My Logs\\v.log", ""},
        {"setup.exe -log=", true, true, L"", ""},
        {"setup.exe -log=a.log -log=b.log", true, true, L"b.log", ""},
        {"setup.exe -log=C:\\v.log -acceptEULA", false, true, L"C:\\v.log", "Invalid command parameter: -acceptEULA."},
        {"setup.exe stray -log=C:\\v.log", false, true, L"C:\\v.log", "Invalid command option: stray."},
        // Without its "=" it is no log, and an unknown flag of an unattended run.
        {"setup.exe -log", false, false, L"", "Invalid command parameter: -log."},
    };
    // attach consumes every "-log=" it sees, so the leftover check never reports one, and of two
    // logs the later file is kept.
    for (const auto& c : cases) {
        CmdLine line(std::string(c.text), 7);
        InstallParams params;
        params.attach(line);
        EXPECT_EQ(params.interactive, c.interactive) << c.text;
        EXPECT_EQ(params.keepLog, c.keepLog) << c.text;
        EXPECT_EQ(params.logFile, c.logFile) << c.text;
        std::string leftovers;
        try {
            line.rejectLeftovers(false);
        } catch (const CmdLine::Err& e) {
            leftovers = e.what();
        }
        EXPECT_EQ(leftovers, c.leftovers) << c.text;
    }
}

// One row of the parse table. Either expectedDir or expectedError is set. The three flags default
// to false. An empty baseSiteName turns -site off, so that option is then reported as unknown.
struct ParseCase {
    const char* what;
    const char* text;
    const char* expectedDir;    // nullptr when parse fails
    const char* expectedError;  // CmdLine::Err text from parse or from the leftover check
    bool force = false, noRollback = false, acceptEULA = false;
    const char* baseSiteName = "Vantrel";
};

// gtest prints a parameter through this, so a failing row is shown by its description.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.what;
}

class Parsing : public testing::TestWithParam<ParseCase> {
protected:
    FakeEnvironment env;
    void SetUp() override
    {
        // The default site lives in Program Files; the second site lives on another drive, to show
        // that an existing site keeps its own directory.
        env.sites = {{"Vantrel", "C:\\Program Files\\Corvane Vantrel", "4.07"},
                     {"Vantrel-Lab", "E:\\Labs\\Vantrel-Lab", "4.10"}};
    }
};

// Reads the parameters the way the installer does in unattended mode: parse,
// the settings option, then the leftover check.
TEST_P(Parsing, ReadsOptionsAndSettlesTheInstallDirectory)
{
    const ParseCase& c = GetParam();
    CmdLine line(std::string("setup.exe ") + c.text, 7);
    InstallParams params;
    params.attach(line);
    std::string error;
    try {
        params.parse(c.baseSiteName, env);
        std::string settings;
        // The settings option is consumed here, as the caller would consume it, so the leftover
        // check does not report it.
        line.getValue("settings", settings, true);
        line.rejectLeftovers(false);
    } catch (const CmdLine::Err& e) {
        // The first error from any of the three steps ends the row; with no expected error the row
        // must have thrown nothing.
        error = e.what();
    }
    if (c.expectedError) {
        EXPECT_EQ(error, c.expectedError);
        return;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(params.installDir, c.expectedDir);
    EXPECT_EQ(params.force, c.force);
    EXPECT_EQ(params.noRollback, c.noRollback);
    EXPECT_EQ(params.acceptEULA, c.acceptEULA);
}

const char kMissing[] = "Missing '-installDir' or '-site' parameter.";
const char kMismatch[] = "Mismatching '-installDir' and '-site' parameters.";

// Unknown options are reported one per line sorted by name regardless of case, so "-Aa=1" comes
// before "-zz". A -site value goes through the site list. A matching site, in any case, keeps that
// site's directory, and a name with no site becomes a folder under Program Files. A -site beside
// -installDir must match the directory's last component, also regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Table, Parsing,
    testing::Values(
        ParseCase{"all flags", "-installDir=D:\\V -force -noRollback -acceptEULA", "D:\\V", nullptr, true, true, true},
        ParseCase{"slash prefix and any case", "/FORCE /ACCEPTeula /installdir=D:\\V", "D:\\V", nullptr, true, false,
                  true},
        ParseCase{"a directory with blanks, quoted whole", "\"-installDir=D:\\Program Files\\V\" -acceptEULA",
                  "D:\\Program Files\\V", nullptr, false, false, true},
        ParseCase{"a directory with blanks, value quoted", "-installDir=\"D:\\Program Files\\V\"",
                  "D:\\Program Files\\V", nullptr},
        ParseCase{"the later directory wins", "-installDir=D:\\A -installDir=D:\\B", "D:\\B", nullptr},
        ParseCase{"settings is left to the caller, not rejected", "-installDir=D:\\V -settings=s.ini", "D:\\V",
                  nullptr},
        ParseCase{"a flag with a value is no flag", "-force=yes -installDir=D:\\V", nullptr,
                  "Invalid command parameter: -force=yes."},
        ParseCase{"-installDir without '=' carries no value", "-installDir", nullptr, kMissing},
        ParseCase{"an empty -installDir is missing", "-installDir=", nullptr, kMissing},
        ParseCase{"a stray word alone fails for the missing directory", "stray", nullptr, kMissing},
        ParseCase{"a stray word beside a valid directory", "stray -installDir=D:\\V", nullptr,
                  "Invalid command option: stray."},
        ParseCase{"two unknown options in name order", "-zz -installDir=D:\\V -Aa=1", nullptr,
                  "Invalid command parameter: -Aa=1.\nInvalid command parameter: -zz."},
        ParseCase{"help with a value is not help", "-help=1 -installDir=D:\\V", nullptr,
                  "Invalid command parameter: -help=1."},
        ParseCase{"a new named site goes to Program Files", "-site=Vantrel-Test", "C:\\Program Files\\Vantrel-Test",
                  nullptr},
        ParseCase{"an existing site keeps its directory, any case", "-site=vantrel-lab", "E:\\Labs\\Vantrel-Lab",
                  nullptr},
        ParseCase{"the default site by name", "-site=VANTREL", "C:\\Program Files\\Corvane Vantrel", nullptr},
        ParseCase{"site and a directory of that site", "-site=Vantrel-Lab -installDir=D:\\x\\VANTREL-lab\\",
                  "D:\\x\\VANTREL-lab\\", nullptr},
        ParseCase{"site and a directory of another site", "-site=Vantrel-Lab -installDir=D:\\Other", nullptr,
                  kMismatch},
        ParseCase{"a relative directory is made absolute", "-installDir=Vantrel", "C:\\work\\Vantrel", nullptr},
        ParseCase{"a rooted directory gets the current drive", "-installDir=\\Apps\\V", "C:\\Apps\\V", nullptr},
        ParseCase{"a directory the system cannot resolve", "-installDir=a|b", nullptr,
                  "Invalid '-installDir' parameter: GetFullPathName() failed: Windows error 123: The syntax is "
                  "incorrect."},
        ParseCase{"a site name that names no site", "-site=Foo", nullptr, "Invalid '-site' parameter: Foo."},
        ParseCase{"a site name that climbs out of Program Files", "-site=..\\..\\Windows", nullptr,
                  "Invalid '-site' parameter: ..\\..\\Windows."},
        ParseCase{"a site name with a path inside", "-site=Vantrel-X\\..\\..\\Windows", nullptr,
                  "Invalid '-site' parameter: Vantrel-X\\..\\..\\Windows."},
        ParseCase{"a forward slash climbs out as well", "-site=Vantrel-x/..", nullptr,
                  "Invalid '-site' parameter: Vantrel-x/..."},
        ParseCase{"a forward-slash path aimed at the Windows folder", "-site=Vantrel-x/../../../Windows", nullptr,
                  "Invalid '-site' parameter: Vantrel-x/../../../Windows."},
        ParseCase{"a trailing separator", "-site=Vantrel-x/", nullptr, "Invalid '-site' parameter: Vantrel-x/."},
        ParseCase{"a separator is refused before the site list is searched", "-site=Vantrel-Lab\\", nullptr,
                  "Invalid '-site' parameter: Vantrel-Lab\\."},
        ParseCase{"a separator is refused beside a directory too", "-site=Vantrel-x/y -installDir=D:\\y", nullptr,
                  "Invalid '-site' parameter: Vantrel-x/y."},
        ParseCase{"a name the system cannot make a folder of", "-site=Vantrel-a|b", nullptr,
                  "Invalid '-site' parameter: Vantrel-a|b."},
        ParseCase{"without a base name -site is not an option", "-site=Vantrel-Lab -installDir=D:\\V", nullptr,
                  "Invalid command parameter: -site=Vantrel-Lab.", false, false, false, ""},
        ParseCase{"without a base name the message has two pieces", "-force", nullptr,
                  "Missing '-installDir' parameter.", false, false, false, ""}));

TEST_F(Parsing, HelpComesFirstAndMarksNothing)
{
    // Help is recognised before anything else: even after "-bogus" or a valid directory it ends
    // parse with SilentExit code 200, and no option is applied.
    for (const char* text : {"-?", "/h", "-HELP", "-installDir=D:\\V -help", "-bogus -?"}) {
        CmdLine line(std::string("setup.exe ") + text, 7);
        InstallParams params;
        params.attach(line);
        try {
            params.parse("Vantrel", env);
            ADD_FAILURE() << "no exit for " << text;
        } catch (const SilentExit& e) {
            EXPECT_EQ(e.exitCode, 200) << text;
        }
        EXPECT_FALSE(params.force);
        EXPECT_EQ(params.installDir, "") << text;
    }
}

// The site of a relative directory must follow from where it really is: "."
// inside a folder named Vantrel-Lab belongs to that site, not to the default.
TEST_F(Parsing, RelativeDirectoryIsResolvedBeforeItsSiteIsDerived)
{
    // "." resolves to a folder named Vantrel-Lab, so the given site matches only because the
    // directory is resolved before the site is compared.
    env.currentDir = "D:\\Sites\\Vantrel-Lab";
    CmdLine line(std::string("setup.exe -installDir=. -site=Vantrel-Lab"), 7);
    InstallParams params;
    params.attach(line);
    ASSERT_NO_THROW(params.parse("Vantrel", env));
    EXPECT_EQ(params.installDir, "D:\\Sites\\Vantrel-Lab");
    EXPECT_EQ(env.listCalls, 0);  // a given directory needs no site list
}

// The command line is read in UTF-16; a folder or site name that the ANSI
// code page cannot spell is refused before anything else happens, rather
// than handed on with '?'s (or with a look-alike turned into a backslash).
TEST_F(Parsing, NamesTheCodePageCannotSpellAreRefused)
{
    // Each character the code page lacks shows up as one '?' in the message. For example, the
    // eight Cyrillic letters of the folder give eight '?', and the fullwidth backslash look-alike
    // gives a '?' rather than a separator.
    const char lacks[] = " holds characters that the ANSI code page of this system (1252) lacks; ";
    const struct {
        const wchar_t* text;
        std::string dirOrError;
        bool refused;
    } cases[] = {
        {L"-installDir=D:\\\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438\\Vantrel-Lab",
         std::string("Invalid '-installDir' parameter: D:\\????????\\Vantrel-Lab") + lacks +
             "give a folder whose name that code page can spell.",
         true},
        {L"-site=Vantrel-\u041b\u0430\u0431",
         std::string("Invalid '-site' parameter: Vantrel-???") + lacks + "give a site name that code page can spell.",
         true},
        {L"-installDir=D:\\x\\Vantrel-Lab -site=Vantrel-Lab\uff3c..",
         std::string("Invalid '-site' parameter: Vantrel-Lab?..") + lacks +
             "give a site name that code page can spell.",
         true},
        {L"-installDir=D:\\Caf\u00e9\\Vantrel-Lab", "D:\\Caf\xe9\\Vantrel-Lab", false},
    };
    for (const auto& c : cases) {
        CmdLine line(std::wstring(L"setup.exe ") + c.text, 7);
        InstallParams params;
        params.attach(line);
        try {
            params.parse("Vantrel", env);
            EXPECT_FALSE(c.refused) << c.dirOrError;
            EXPECT_EQ(params.installDir, c.dirOrError);
        } catch (const CmdLine::Err& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.what(), c.dirOrError);
        }
        // No row reaches the site list: the refusals come first, and the accepted row gives its
        // directory.
        EXPECT_EQ(env.listCalls, 0);
    }
}

// On a Japanese system (code page 932) "\x83\x5C" is one character whose
// second byte is that of a backslash: a site name like any other.
TEST_F(Parsing, DoubleByteSiteNamesAreNoSeparators)
{
    // Switches the host ANSI code page to 932 for this test only.
    ScopedHostAnsiCodePage codePage(932);
    // An existing site whose directory also holds a byte pair with 0x5C as its second byte.
    env.sites.push_back({"Vantrel-\x83\x41", "E:\\\x95\x5C\\Vantrel-\x83\x41", "4.10"});
    const struct {
        const char* text;
        const char* dir;  // nullptr: refused
    } cases[] = {
        {"-site=Vantrel-\x83\x5C", "C:\\Program Files\\Vantrel-\x83\x5C"},
        {"-installDir=D:\\\x95\x5C\\Vantrel-\x83\x5C -site=Vantrel-\x83\x5C", "D:\\\x95\x5C\\Vantrel-\x83\x5C"},
        // An existing site's directory; the other character is a new site.
        {"-site=Vantrel-\x83\x41", "E:\\\x95\x5C\\Vantrel-\x83\x41"},
        {"-site=Vantrel-\x83\x61", "C:\\Program Files\\Vantrel-\x83\x61"},
        {"-site=Vantrel-\x83\x5C\\x", nullptr},
    };
    for (const auto& c : cases) {
        CmdLine line(std::string("setup.exe ") + c.text, 7);
        InstallParams params;
        params.attach(line);
        if (!c.dir) {
            EXPECT_THROW(params.parse("Vantrel", env), CmdLine::Err) << c.text;
            continue;
        }
        ASSERT_NO_THROW(params.parse("Vantrel", env)) << c.text;
        EXPECT_EQ(params.installDir, c.dir) << c.text;
    }
}

}  // namespace
