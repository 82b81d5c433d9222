#include "uninstaller/SiteArgument.h"

#include "RiRavLib/HostCodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Sites side by side whose names are prefixes of one another, hold blanks,
// several in a row, or end in a word that is also an option.
const std::set<std::string> kInstalled = {
    "Vantrel-Two",  "Vantrel-Two Words", "Vantrel-Two  Words", "Vantrel-x -unat", "Vantrel-x",
    "Vantrel-A&B's", "Vantrel",
};

const char kProgram[] = "\"C:\\Program Files\\Vantrel-Two Words\\uninst.exe\"";

struct ArgumentCase {
    const char* what;
    std::string arguments;  // after the program and one blank
    std::string site;
    std::string options;
};

void PrintTo(const ArgumentCase& c, std::ostream* os)
{
    *os << c.what;
}

class SiteArgument : public testing::TestWithParam<ArgumentCase> {};

TEST_P(SiteArgument, IsTheWholeNameBeforeTheOptions)
{
    const ArgumentCase& c = GetParam();
    const UninstallerArguments got = SplitUninstallerArguments(
        std::string(kProgram) + " " + c.arguments, [](const std::string& site) { return kInstalled.count(site) > 0; });
    EXPECT_EQ(got.site, c.site);
    EXPECT_EQ(got.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SiteArgument,
    testing::Values(
        // As the registered string ("<path> <site> ") runs with what the
        // installer appends, and as the shortcut runs it (the name alone).
        ArgumentCase{"registered, one word", "Vantrel-Two  -unat -result=1c -done=20", "Vantrel-Two",
                     "-unat -result=1c -done=20"},
        ArgumentCase{"registered, a blank in the name", "Vantrel-Two Words  -unat -result=1c -done=20",
                     "Vantrel-Two Words", "-unat -result=1c -done=20"},
        ArgumentCase{"registered, two blanks in a row", "Vantrel-Two  Words  -unat -result=1c -done=20",
                     "Vantrel-Two  Words", "-unat -result=1c -done=20"},
        ArgumentCase{"registered and run by hand", "Vantrel-Two Words ", "Vantrel-Two Words", ""},
        ArgumentCase{"registered plus -unat, typed", "Vantrel-Two Words  -unat", "Vantrel-Two Words", "-unat"},
        ArgumentCase{"the shortcut", "Vantrel-Two Words", "Vantrel-Two Words", ""},
        ArgumentCase{"the shortcut, two blanks", "Vantrel-Two  Words", "Vantrel-Two  Words", ""},
        ArgumentCase{"apostrophe and ampersand", "Vantrel-A&B's  -unat", "Vantrel-A&B's", "-unat"},
        ArgumentCase{"options in any case and with a slash", "Vantrel-Two Words  /UNAT -Result=1c /done=20",
                     "Vantrel-Two Words", "/UNAT -Result=1c /done=20"},
        // A name whose last word is an option: the registered string's own
        // trailing blank tells it from an appended option.
        ArgumentCase{"a name ending in an option's word, registered", "Vantrel-x -unat  -unat -result=1 -done=2",
                     "Vantrel-x -unat", "-unat -result=1 -done=2"},
        ArgumentCase{"a name ending in an option's word, shortcut", "Vantrel-x -unat", "Vantrel-x -unat", ""},
        ArgumentCase{"the shorter site with the same word appended", "Vantrel-x  -unat -result=1 -done=2",
                     "Vantrel-x", "-unat -result=1 -done=2"},
        // A log, typed after the registered string, or as the relaunched
        // copy has it (quoted whole, backslashes doubled).
        ArgumentCase{"registered plus -unat and a log", "Vantrel-Two Words  -unat -log=C:\\Logs\\u.log",
                     "Vantrel-Two Words", "-unat -log=C:\\Logs\\u.log"},
        ArgumentCase{"a log in a folder with blanks, quoted", "Vantrel-Two  -log=\"C:\\My Logs\\u.log\" -unat",
                     "Vantrel-Two", "-log=\"C:\\My Logs\\u.log\" -unat"},
        ArgumentCase{"quoted with a quoted log",
                     "\"Vantrel-Two Words\" -tempCopy=1c \"-log=C:\\\\My Logs\\\\u.log\" -unat",
                     "Vantrel-Two Words", "-tempCopy=1c \"-log=C:\\\\My Logs\\\\u.log\" -unat"},
        // Quoted, as the relaunched copy and the temporary copy have it.
        ArgumentCase{"quoted", "\"Vantrel-Two Words\" -tempCopy=1c \"-starterFile=uninst.exe\" -unat",
                     "Vantrel-Two Words", "-tempCopy=1c \"-starterFile=uninst.exe\" -unat"},
        ArgumentCase{"quoted without options", "\"Vantrel-Two  Words\"", "Vantrel-Two  Words", ""},
        // Not installed: the name without every trailing option, so that the
        // error names what was meant.
        ArgumentCase{"no such site", "Vantrel-Gone Away  -unat -result=1 -done=2", "Vantrel-Gone Away",
                     "-unat -result=1 -done=2"},
        ArgumentCase{"words that are no options stay in the name", "Vantrel-Two Words -x  -unat",
                     "Vantrel-Two Words -x", "-unat"},
        ArgumentCase{"no site at all", "-unat -result=1 -done=2", "", "-unat -result=1 -done=2"},
        ArgumentCase{"nothing", "", "", ""}));

TEST(SiteArgument, UnquotedProgramPathEndsAtTheFirstBlank)
{
    const UninstallerArguments got = SplitUninstallerArguments(
        "uninst.exe   Vantrel-Two Words ", [](const std::string& site) { return kInstalled.count(site) > 0; });
    EXPECT_EQ(got.site, "Vantrel-Two Words");
}

TEST(SiteArgument, DoubleByteNamesStayWhole)
{
    ScopedHostAnsiCodePage codePage(932);
    // "\x83\x5C" (a katakana So) ends in the byte of a backslash.
    const std::string site = "Vantrel-\x83\x5C\x83\x74\x83\x67";
    const UninstallerArguments got = SplitUninstallerArguments(
        "\"C:\\\x95\x5C\x8E\xA6\\" + site + "\\uninst.exe\" " + site + "  -unat -result=1c -done=20",
        [&](const std::string& name) { return name == site; });
    EXPECT_EQ(got.site, site);
    EXPECT_EQ(got.options, "-unat -result=1c -done=20");
}

}  // namespace
