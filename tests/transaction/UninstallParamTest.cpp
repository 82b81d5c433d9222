/*
 * Checks the text UninstallToken builds from a name and a value: a blank, a quote, a hyphen, the
 * name, '=', the value and a closing quote. Backslashes, quotes and equals signs in the value are
 * not escaped. Each TokenCase is one row run through the same parameterized test.
 */
#include "transaction/UninstallParam.h"

#include <gtest/gtest.h>

namespace {

// what labels the case in failure messages; expected is the exact token, leading blank included.
struct TokenCase {
    const char* what;
    const char* name;
    const char* value;
    const char* expected;
};

class UninstallParamTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(UninstallParamTest, TokenIsBlankQuoteHyphenNameEqualsValueQuote)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(UninstallToken(c.name, c.value), c.expected) << c.what;
}

// Test names are built from the case index because gtest parameter names allow only letters,
// digits and underscores, which the descriptions do not meet.
INSTANTIATE_TEST_SUITE_P(
    Values, UninstallParamTest,
    ::testing::Values(
        TokenCase{"plain path", "delFile", "C:\\Vantrel\\uninst.exe", " \"-delFile=C:\\Vantrel\\uninst.exe\""},
        TokenCase{"trailing backslash is not escaped", "delDir", "C:\\Vantrel\\", " \"-delDir=C:\\Vantrel\\\""},
        TokenCase{"quote inside the value stays as it is", "delFile", "a\"b", " \"-delFile=a\"b\""},
        TokenCase{"blanks and equals signs in the value", "rstFileAssoc", ".vrs:Corvane.Vantrel.4.10.Settings",
                  " \"-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\""},
        TokenCase{"value with blanks and =", "delRegKey", "HKEY_LOCAL_MACHINE\\A B=C",
                  " \"-delRegKey=HKEY_LOCAL_MACHINE\\A B=C\""},
        TokenCase{"empty value", "delFile", "", " \"-delFile=\""}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
