/*
 * Tests two pure functions behind the file-association step without touching the registry.
 * ProgIdDisplayForm turns a ProgID into the text shown to the user. The cases show that with three
 * or more dots, the first two dots and the last one become spaces and any dots in between stay;
 * fewer dots leave the name unchanged. AssociationActions lists, in order, the default values to
 * write under HKEY_LOCAL_MACHINE\SOFTWARE\Classes and the delete tokens for the uninstaller. Each
 * key is written before its token, and the tokens of deeper keys come before those of their
 * parents.
 */
#include <gtest/gtest.h>

#include "transaction/FileAssociationStep.h"

#include <string>
#include <vector>

namespace {

struct DisplayCase {
    const char* what;
    const char* progId;
    const char* shown;
};

class ProgIdDisplayCases : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ProgIdDisplayCases, ShowsTheProgIdAsItIsNamed)
{
    EXPECT_EQ(GetParam().shown, ProgIdDisplayForm(GetParam().progId)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    ProgIds, ProgIdDisplayCases,
    ::testing::Values(
        DisplayCase{"an earlier version of the product", "Corvane.Vantrel.4.07.Settings",
                    "Corvane Vantrel 4.07 Settings"},
        DisplayCase{"a named site keeps the dots in between", "Corvane.Vantrel-Lab.4.1.2.Settings",
                    "Corvane Vantrel-Lab 4.1.2 Settings"},
        DisplayCase{"exactly three dots", "A.B.C.D", "A B C D"},
        DisplayCase{"two dots are shown unchanged", "X.Y.Z", "X.Y.Z"},
        DisplayCase{"no dot", "txtfile", "txtfile"},
        DisplayCase{"dots next to each other", "a...b", "a   b"},
        DisplayCase{"leading and trailing dots", ".a.b.", " a b "},
        DisplayCase{"empty", "", ""}));

const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";

// Keeps only the keys of AppendDeleteToken actions, in order, and drops the value writes.
std::vector<std::string> Tokens(const std::vector<AssociationAction>& actions)
{
    std::vector<std::string> tokens;
    for (const AssociationAction& a : actions)
        if (a.kind == AssociationAction::AppendDeleteToken)
            tokens.push_back(a.key);
    return tokens;
}

struct TokenCase {
    const char* what;
    std::vector<FileVerb> verbs;
    std::vector<std::string> tokens;
};

class AssociationTokenCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(AssociationTokenCases, TokensStandInTheirOrder)
{
    const TokenCase& c = GetParam();
    // "i,3" is an icon path with an index; only the token keys are compared.
    EXPECT_EQ(c.tokens, Tokens(AssociationActions("P.Id", ".ext", "d", "i,3", c.verbs))) << c.what;
}

// Tokens run from the extension, through each verb's command key and then its verb key, to Shell
// and finally the ProgID, so a key's token always precedes its parent's.
INSTANTIATE_TEST_SUITE_P(
    Verbs, AssociationTokenCases,
    ::testing::Values(
        TokenCase{"one verb: extension, command, verb, Shell, ProgID",
                  {{"Manage", "m %1"}},
                  {kClasses + ".ext", kClasses + "P.Id\\Shell\\Manage\\command", kClasses + "P.Id\\Shell\\Manage",
                   kClasses + "P.Id\\Shell", kClasses + "P.Id"}},
        TokenCase{"no verb: no Shell, verb or command token", {}, {kClasses + ".ext", kClasses + "P.Id"}},
        TokenCase{"two verbs: each verb's pair in list order, then Shell",
                  {{"Open", "o"}, {"Edit", "e"}},
                  {kClasses + ".ext", kClasses + "P.Id\\Shell\\Open\\command", kClasses + "P.Id\\Shell\\Open",
                   kClasses + "P.Id\\Shell\\Edit\\command", kClasses + "P.Id\\Shell\\Edit", kClasses + "P.Id\\Shell",
                   kClasses + "P.Id"}}));

// What is written, in order, with the token of each key after the key itself.
TEST(AssociationActions, WritesEachKeyBeforeItsToken)
{
    using A = AssociationAction;
    // With one verb, the extension names the ProgID. The ProgID key holds the description,
    // DefaultIcon holds the icon, Shell and the verb key hold the verb name, and command holds the
    // command line.
    const std::vector<AssociationAction> actions =
        AssociationActions("Corvane.Vantrel.4.10.Settings", ".vrs", "Corvane Vantrel settings file",
                           "C:\\V\\hoststgs.exe,3", {{"Manage", "\"C:\\V\\hoststgs.exe\" \"%1\""}});
    const std::string progId = kClasses + "Corvane.Vantrel.4.10.Settings";
    const struct {
        A::Kind kind;
        std::string key, value;
    } expected[] = {
        {A::SetDefaultValue, kClasses + ".vrs", "Corvane.Vantrel.4.10.Settings"},
        {A::AppendDeleteToken, kClasses + ".vrs", ""},
        {A::SetDefaultValue, progId, "Corvane Vantrel settings file"},
        {A::SetDefaultValue, progId + "\\DefaultIcon", "C:\\V\\hoststgs.exe,3"},
        {A::SetDefaultValue, progId + "\\Shell", "Manage"},
        {A::SetDefaultValue, progId + "\\Shell\\Manage", "Manage"},
        {A::SetDefaultValue, progId + "\\Shell\\Manage\\command", "\"C:\\V\\hoststgs.exe\" \"%1\""},
        {A::AppendDeleteToken, progId + "\\Shell\\Manage\\command", ""},
        {A::AppendDeleteToken, progId + "\\Shell\\Manage", ""},
        {A::AppendDeleteToken, progId + "\\Shell", ""},
        {A::AppendDeleteToken, progId, ""},
    };
    // The size is asserted first, so the loop indexes expected only within range.
    ASSERT_EQ(std::size(expected), actions.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(expected[i].kind, actions[i].kind) << i;
        EXPECT_EQ(expected[i].key, actions[i].key) << i;
        EXPECT_EQ(expected[i].value, actions[i].value) << i;
    }
}

TEST(AssociationActions, WithoutVerbsNoShellKeyIsWritten)
{
    // find returns npos for every key, which shows that neither a Shell key nor a Shell token is
    // produced.
    for (const AssociationAction& a : AssociationActions("P.Id", ".ext", "d", "i", {}))
        EXPECT_EQ(std::string::npos, a.key.find("Shell")) << a.key;
}

}  // namespace
