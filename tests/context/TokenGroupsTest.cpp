/*
 * Tests TokenGroups against FakeToken, whose fields set the token's group SIDs, the group SIDs to
 * compare with and the failure of each step. TokenHasGroup walks the token's groups and reports
 * whether one equals the group's SID, throwing InstallError when the token cannot be opened or the
 * group SID cannot be made. IsTokenMemberOfGroup returns a value the caller chooses on such errors
 * instead. GroupAliasRid and TokenCallError, the alias numbers and the error text of a failed
 * call, are checked on their own.
 */
#include "context/TokenGroups.h"

#include "RiRavLib/Exceptions.h"
#include "tests/context/FakeToken.h"

#include <gtest/gtest.h>

namespace {

TEST(TokenGroups, AliasesOfTheWellKnownGroups)
{
    // 544 and 547 are the built-in alias RIDs, the last parts of S-1-5-32-544 and S-1-5-32-547 in
    // the walk cases below.
    EXPECT_EQ(GroupAliasRid(TokenGroup::Administrators), 544u);
    EXPECT_EQ(GroupAliasRid(TokenGroup::PowerUsers), 547u);
}

// tokenGroups lists the SIDs the fake token reports, in order; nullptr is a null entry, and a bad:
// prefix marks one that fails the validity check, as the case names below show.
struct WalkCase {
    const char* what;
    TokenGroup group;
    std::vector<const char*> tokenGroups;
    bool member;
};

class TokenGroupWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TokenGroupWalkTest, FindsTheGroupAmongTheTokenGroups)
{
    const WalkCase& c = GetParam();
    FakeToken token;
    token.tokenGroups = c.tokenGroups;
    EXPECT_EQ(TokenHasGroup(token, c.group), c.member) << c.what;
}

// The last two cases differ only in the group: the Administrators walk skips an invalid SID even
// when its text matches, while the PowerUsers walk compares it anyway.
INSTANTIATE_TEST_SUITE_P(
    Walks, TokenGroupWalkTest,
    ::testing::Values(
        WalkCase{"administrator", TokenGroup::Administrators, {"S-1-1-0", "S-1-5-32-544", "S-1-5-11"}, true},
        WalkCase{"ordinary user", TokenGroup::Administrators, {"S-1-1-0", "S-1-5-32-545"}, false},
        WalkCase{"power user is no administrator", TokenGroup::Administrators, {"S-1-5-32-547"}, false},
        WalkCase{"power user", TokenGroup::PowerUsers, {"S-1-1-0", "S-1-5-32-547"}, true},
        WalkCase{"empty token", TokenGroup::PowerUsers, {}, false},
        WalkCase{"null SIDs are skipped", TokenGroup::Administrators, {nullptr, "S-1-5-32-544"}, true},
        WalkCase{"invalid SIDs never count for administrators", TokenGroup::Administrators,
                 {"bad:S-1-5-32-544"}, false},
        WalkCase{"the power-users walk does not check validity", TokenGroup::PowerUsers, {"bad:S-1-5-32-547"},
                 true}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TokenGroups, WalkStopsAtTheFirstMatchAndSkipsNullAndInvalidSids)
{
    FakeToken token;
    token.tokenGroups = {nullptr, "bad:x", "S-1-1-0", "S-1-5-32-544", "S-1-5-11"};
    EXPECT_TRUE(TokenHasGroup(token, TokenGroup::Administrators));
    // compared logs each SID handed to the comparison. The null and the invalid entries never
    // reach it, and the walk ends at S-1-5-32-544, so S-1-5-11 is never compared.
    EXPECT_EQ(token.compared, (std::vector<std::string>{"S-1-1-0", "S-1-5-32-544"}));
}

// A non-null failure text makes the fake throw that text at that step; nullGroupSid makes the
// group SID come back null instead.
struct ErrorCase {
    const char* what;
    TokenGroup group;
    bool nullGroupSid;
    const char* groupSidFailure;
    const char* tokenFailure;
    const char* expected;
};

class TokenGroupErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TokenGroupErrorTest, FailuresCarryTheirTextAndGiveValueOnError)
{
    const ErrorCase& c = GetParam();
    FakeToken token;
    token.tokenGroups = {"S-1-5-32-544", "S-1-5-32-547"};
    token.nullGroupSid = c.nullGroupSid;
    token.groupSidFailure = c.groupSidFailure;
    token.tokenFailure = c.tokenFailure;
    try {
        TokenHasGroup(token, c.group);
        // ADD_FAILURE, unlike FAIL, lets the membership checks below still run.
        ADD_FAILURE() << c.what << ": no exception";
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), c.expected) << c.what;
    }
    // On error IsTokenMemberOfGroup gives its third argument, so the same failure yields true and
    // then false.
    EXPECT_TRUE(IsTokenMemberOfGroup(token, c.group, true)) << c.what;
    EXPECT_FALSE(IsTokenMemberOfGroup(token, c.group, false)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TokenGroupErrorTest,
    ::testing::Values(
        ErrorCase{"null SID", TokenGroup::Administrators, true, nullptr, nullptr,
                  "AllocateAndInitializeSid() failed: NULL SID returned."},
        ErrorCase{"null power-users SID is never handed to EqualSid", TokenGroup::PowerUsers, true, nullptr,
                  nullptr, "AllocateAndInitializeSid() failed: NULL SID returned."},
        ErrorCase{"SID allocation fails", TokenGroup::PowerUsers, false, "AllocateAndInitializeSid() failed: x",
                  nullptr, "AllocateAndInitializeSid() failed: x"},
        ErrorCase{"token cannot be opened", TokenGroup::Administrators, false, nullptr,
                  "OpenProcessToken() failed: Access denied.", "OpenProcessToken() failed: Access denied."}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TokenGroups, InvalidAdministratorsSidIsAnError)
{
    FakeToken token;
    // Here the group's own SID is invalid rather than a token entry, and that is an error rather
    // than a non-match.
    token.groupSids[TokenGroup::Administrators] = "bad:S-1-5-32-544";
    token.tokenGroups = {"S-1-5-32-544"};
    try {
        TokenHasGroup(token, TokenGroup::Administrators);
        ADD_FAILURE() << "no exception";
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "AllocateAndInitializeSid() failed: Invalid SID returned.");
    }
}

}  // namespace

namespace {

TEST(TokenGroups, CallFailuresCarryTheSystemDescription)
{
    struct {
        const char* call;
        unsigned long code;
        const char* expected;
    } cases[] = {
        {"OpenProcessToken", 5, "OpenProcessToken() failed: Windows error 5: Access is denied."},
        {"GetTokenInformation", 6, "GetTokenInformation() failed: Windows error 6: The handle is invalid."},
        {"AllocateAndInitializeSid", 7, "AllocateAndInitializeSid() failed: Windows error 7: Error errorCode 7 received."},
        {"GetTokenInformation", 100000,
         "GetTokenInformation() failed: Windows error 0x000186a0: Error errorCode 100000 received."},
    };
    // Codes 5 and 6 carry their system text, while 7 and 100000 expect the fallback text; 100000
    // is written as the eight hex digits 0x000186a0.
    for (const auto& c : cases)
        EXPECT_STREQ(TokenCallError(c.call, c.code).what(), c.expected) << c.call << " " << c.code;
}

}  // namespace
