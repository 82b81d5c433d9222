/*
 * Checks the three helpers that build the server's install command line. QuoteArgument leaves text
 * bare unless it holds a blank or a double quote; it escapes each quote with a backslash and
 * leaves trailing backslashes single. ServerInstallCommand quotes the program path in every case
 * shown and appends -install. It then adds -force, -interactive and a -settingsFile option only
 * when the flag is set or the text is non-empty, and quotes the settings path only when it holds a
 * blank. CheckSettingsPath throws CmdLine::Err for a double quote anywhere in the path and accepts
 * every other path tried.
 */
#include <gtest/gtest.h>

#include "context/CmdLine.h"
#include "installer/ServerInstallCommand.h"

namespace {

// One table row; `what` is printed with a failure so that the case can be told apart.
struct QuoteCase {
    const char* what;
    const char* text;
    const char* quoted;
};

class QuoteArgumentCases : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgumentCases, QuotesOnlyWhatNeedsIt)
{
    // The expected value comes first, so a failure shows the wanted text before the one produced.
    EXPECT_EQ(GetParam().quoted, QuoteArgument(GetParam().text)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuoteArgumentCases,
    ::testing::Values(QuoteCase{"plain path is passed bare", "C:\\cfg\\site.vrs", "C:\\cfg\\site.vrs"},
                      QuoteCase{"a blank encloses it", "C:\\my cfg\\a.vrs", "\"C:\\my cfg\\a.vrs\""},
                      QuoteCase{"a quote is escaped and encloses it", "a\"b", "\"a\\\"b\""},
                      QuoteCase{"a tab alone does not enclose it", "a\tb", "a\tb"},
                      QuoteCase{"trailing backslashes are not doubled", "C:\\my dir\\", "\"C:\\my dir\\\""},
                      QuoteCase{"empty text stays empty", "", ""}));

// The program path is quoted even without blanks: the command is the same
// shape whatever the folder, and the options are the server's as before.
TEST(ServerInstallCommand, QuotesThePathAndAddsEachOptionOnlyWhenItApplies)
{
    EXPECT_EQ("\"C:\\P F\\Vantrel.exe\" -install", ServerInstallCommand("C:\\P F\\Vantrel.exe", false, false, ""));
    EXPECT_EQ("\"C:\\V\\Vantrel.exe\" -install -force -settingsFile=\"C:\\a b.vrs\"",
              ServerInstallCommand("C:\\V\\Vantrel.exe", true, false, "C:\\a b.vrs"));
    // With no blank in "s.vrs" the settings path stays bare while the program path is still
    // quoted; -interactive takes the place that -force takes above.
    EXPECT_EQ("\"V.exe\" -install -interactive -settingsFile=s.vrs",
              ServerInstallCommand("V.exe", false, true, "s.vrs"));
}

// A quote anywhere is refused, whatever stands around it; blanks,
// backslashes (a trailing one too) and apostrophes pass.
TEST(CheckSettingsPath, RefusesAQuoteAnywhereAndNothingElse)
{
    // The last path has a quote after a doubled backslash, with text that would read as an extra
    // option once enclosed in quotes; it is refused with the same message as a lone quote.
    for (const char* path : {"C:\\cfg\\\"x.vrs", "\"", "a.vrs\"", "C:\\cfg\\\\\" -force \\\"x.vrs"}) {
        try {
            CheckSettingsPath(path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const CmdLine::Err& e) {
            // The message repeats the path exactly as given, between apostrophes, so the expected
            // text is built from the case itself.
            EXPECT_EQ(std::string("Invalid settings file path '") + path +
                          "': a file path cannot hold a double quote.",
                      e.what());
        }
    }
    // The empty path, a trailing backslash, a UNC path with a blank and an apostrophe all pass,
    // which shows the check looks at the double quote alone.
    for (const char* path : {"", "s.vrs", "C:\\my cfg\\a.vrs", "C:\\cfg\\", "\\\\server\\share\\a b.vrs",
                             "C:\\cfg\\it's.vrs"})
        EXPECT_NO_THROW(CheckSettingsPath(path)) << path;
}

} // namespace
