#include "installer/StartupChecks.h"

#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Wine's default user is an administrator, and a fresh prefix reports an NT
// version: both checks pass on the real token and version.
class StartupChecksTest : public ::testing::Test {
protected:
    InstallParams params;
};

TEST_F(StartupChecksTest, ProcessTokenIsReadThroughAdvapi32)
{
    // The answer must be a real one: with opposite values on error a test
    // that was not carried out would show as two different answers.
    EXPECT_TRUE(IsTokenMemberOfGroup(TokenGroup::Administrators, false));
    EXPECT_TRUE(IsTokenMemberOfGroup(TokenGroup::Administrators, true));
    EXPECT_EQ(IsTokenMemberOfGroup(TokenGroup::PowerUsers, false), IsTokenMemberOfGroup(TokenGroup::PowerUsers, true));
}

TEST_F(StartupChecksTest, ProcessTokenGroupsHoldValidSids)
{
    std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
    std::vector<SidPointer> sids = token->TokenGroupSids();
    ASSERT_FALSE(sids.empty());
    for (SidPointer sid : sids)
        EXPECT_TRUE(sid && token->IsValidSid(sid));
    SidPointer administrators = token->GroupSid(TokenGroup::Administrators);
    ASSERT_NE(administrators, nullptr);
    EXPECT_TRUE(token->IsValidSid(administrators));
    EXPECT_FALSE(token->EqualSid(administrators, token->GroupSid(TokenGroup::PowerUsers)));
}

TEST_F(StartupChecksTest, ChecksPassOnTheRealSystem)
{
    int boxes = 0;
    ScopedMessageBoxHandler handler([&](const std::string&, const std::string&, unsigned int) {
        ++boxes;
        return 0;
    });
    params.interactive = true;
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(CheckAdministrator(params));
    EXPECT_NO_THROW(CheckOsVersion(params));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(boxes, 0);
}

}  // namespace
