#include "context/UninstallRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

struct ReadCase {
    const char* what;
    std::string param;
    std::vector<UninstallAction> actions;
    std::vector<std::string> unknown;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

class Reading : public testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheActionsInOrderAndListsWhatItDoesNotKnow)
{
    const ReadCase& c = GetParam();
    const UninstallParamReading reading = ReadUninstallParam(c.param);
    EXPECT_EQ(reading.actions, c.actions);
    EXPECT_EQ(reading.unknown, c.unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Reading,
    testing::Values(
        ReadCase{"every token kind, as the default site stores them",
                 R"("-shareResWith=Lanterrow" "-delDir=C:\V" "-delMainFile=C:\V\Vantrel.exe" "-delFile=C:\V\a.txt")"
                 R"( "-delRegKey=HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs" "-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings")"
                 R"( "-unregSvc=C:\V\Vantrel.exe" "-unregSvr=C:\V\VantrelCfgManip.dll")",
                 {{K::ShareResources, "Lanterrow"},
                  {K::Directory, R"(C:\V)"},
                  {K::MainFile, R"(C:\V\Vantrel.exe)"},
                  {K::File, R"(C:\V\a.txt)"},
                  {K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs)"},
                  {K::FileAssociation, ".vrs:Corvane.Vantrel.4.10.Settings"},
                  {K::Service, R"(C:\V\Vantrel.exe)"},
                  {K::ComServer, R"(C:\V\VantrelCfgManip.dll)"}},
                 {}},
        ReadCase{"a named site's string begins with a blank",
                 R"( "-delDir=D:\Vantrel-Lab" "-delFile=D:\Vantrel-Lab\uninst.exe")",
                 {{K::Directory, R"(D:\Vantrel-Lab)"}, {K::File, R"(D:\Vantrel-Lab\uninst.exe)"}},
                 {}},
        ReadCase{"a directory value C:\\ ends in a backslash right before its quote",
                 R"( "-delDir=C:\" "-delFile=C:\uninst.exe")",
                 {{K::Directory, R"(C:\)"}, {K::File, R"(C:\uninst.exe)"}},
                 {}},
        ReadCase{"blanks and equals signs inside values stay",
                 R"( "-delDir=C:\Program Files\a=b c" "-delFile=C:\Program Files\a=b c\x y.txt")",
                 {{K::Directory, R"(C:\Program Files\a=b c)"},
                  {K::File, R"(C:\Program Files\a=b c\x y.txt)"}},
                 {}},
        ReadCase{"names in any case",
                 R"( "-DELFILE=C:\a" "-DelDir=C:\b")",
                 {{K::File, R"(C:\a)"}, {K::Directory, R"(C:\b)"}},
                 {}},
        ReadCase{"an unknown token is reported and the rest still read",
                 R"( "-delFile=C:\a" "-renameFile=C:\b" stray "-delDir" "-delDir=C:\c")",
                 {{K::File, R"(C:\a)"}, {K::Directory, R"(C:\c)"}},
                 {R"(-renameFile=C:\b)", "stray", "-delDir"}},
        ReadCase{"an empty string holds nothing", "", {}, {}}));

struct TokenCase {
    const char* what;
    K kind;
    const char* value;
    const char* expected;
};

class UninstallTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(UninstallTokenTest, TokenIsBlankQuoteHyphenNameEqualsValueQuote)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(UninstallToken(c.kind, c.value), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Values, UninstallTokenTest,
    ::testing::Values(
        TokenCase{"plain path", K::File, "C:\\Vantrel\\uninst.exe", " \"-delFile=C:\\Vantrel\\uninst.exe\""},
        TokenCase{"trailing backslash is not escaped", K::Directory, "C:\\Vantrel\\", " \"-delDir=C:\\Vantrel\\\""},
        TokenCase{"quote inside the value stays as it is", K::File, "a\"b", " \"-delFile=a\"b\""},
        TokenCase{"blanks and equals signs in the value", K::FileAssociation, ".vrs:Corvane.Vantrel.4.10.Settings",
                  " \"-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\""},
        TokenCase{"value with blanks and =", K::RegistryKey, "HKEY_LOCAL_MACHINE\\A B=C",
                  " \"-delRegKey=HKEY_LOCAL_MACHINE\\A B=C\""},
        TokenCase{"empty value", K::File, "", " \"-delFile=\""}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return "Case" + std::to_string(info.index); });

TEST(UninstallShareToken, IsTheDefaultSitesFirstTokenWithoutALeadingBlank)
{
    EXPECT_EQ(UninstallShareToken(), "\"-shareResWith=Lanterrow\"");
}

// What one program writes the other reads: every kind, with values that
// end in a backslash or hold blanks, quotes aside.
TEST(UninstallRecordRoundTrip, EveryKindWrittenReadsBackAsTheSameAction)
{
    const std::vector<UninstallAction> actions = {
        {K::ShareResources, "Lanterrow"},
        {K::Directory, R"(C:\Program Files\Corvane Vantrel\)"},
        {K::File, R"(C:\V b=c.txt)"},
        {K::MainFile, R"(C:\V\Vantrel.exe)"},
        {K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.vrs)"},
        {K::FileAssociation, ".vrs:Corvane.Vantrel.4.10.Settings"},
        {K::Service, R"(C:\V\Vantrel.exe)"},
        {K::ComServer, R"(C:\V\VantrelCfgManip.dll)"},
    };
    std::string record = UninstallShareToken();
    for (std::size_t i = 1; i < actions.size(); ++i)
        record += UninstallToken(actions[i].kind, actions[i].value);
    const UninstallParamReading reading = ReadUninstallParam(record);
    EXPECT_EQ(reading.actions, actions);
    EXPECT_TRUE(reading.unknown.empty());
}

// A product with many files stores a string longer than one command line;
// it is read whole, token by token.
TEST(ReadingLongStrings, AStringLongerThanACommandLineIsReadWhole)
{
    std::string param = R"("-shareResWith=Lanterrow")";
    std::vector<std::string> files;
    for (int i = 0; param.size() < 200000; ++i) {
        files.push_back(R"(C:\Program Files\Corvane Vantrel\data\file-)" + std::to_string(i) + ".bin");
        param += " \"-delFile=" + files.back() + "\"";
    }
    const UninstallParamReading reading = ReadUninstallParam(param);
    ASSERT_EQ(reading.actions.size(), files.size() + 1);
    EXPECT_TRUE(reading.unknown.empty());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(reading.actions[i + 1].value, files[i]) << i;
}

}  // namespace
