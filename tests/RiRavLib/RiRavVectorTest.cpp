/*
 * Tests RiRavVector: it stores its own copies of pushed elements and destroys them on pop_back and
 * when the vector goes. When a stored copy reports a nonzero af(), push_back returns that status
 * and the vector keeps it. From then on any use stops through the assertion handler, as does
 * reading or popping past the end.
 */
#include "RiRavLib/RiRavVector.h"

#include "RiRavLib/RiRavString.h"

#include "AssertDeath.h"

#include <gtest/gtest.h>

namespace {

// Counts live Counted objects; the test resets it first, so constructor and destructor calls can
// be checked by number.
int g_alive = 0;

struct Counted {
    int value;
    explicit Counted(int v) : value(v) { ++g_alive; }
    Counted(const Counted& other) : value(other.value) { ++g_alive; }
    ~Counted() { --g_alive; }
};

// An element whose copies always come out broken, as a RiRavString does
// when its storage cannot be allocated.
struct BrokenCopy {
    // Every BrokenCopy reports status 8, so each push_back of one fails.
    int af() const { return 8; }
};

} // namespace

TEST(RiRavVector, OwnsCopiesAndDeletesThem)
{
    g_alive = 0;
    {
        RiRavVector<Counted> v;
        Counted original(1);
        ASSERT_EQ(v.push_back(original), 0);
        ASSERT_EQ(v.push_back(Counted(2)), 0);
        ASSERT_EQ(v.push_back(Counted(3)), 0);
        original.value = 99;
        EXPECT_EQ(v[0].value, 1);
        EXPECT_EQ(v.back().value, 3);
        // Setting original.value to 99 changed only the original, which shows element 0 is a copy.
        EXPECT_EQ(g_alive, 4);  // three copies and the original

        v.pop_back();
        EXPECT_EQ(g_alive, 3);
        EXPECT_EQ(v.size(), 2U);
        EXPECT_EQ(v.back().value, 2);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(RiRavVector, StringElementsAreDeepCopies)
{
    RiRavVector<RiRavString> v;
    RiRavString s("first");
    ASSERT_EQ(v.push_back(s), 0);
    s.Append(" changed");
    EXPECT_STREQ(v[0].c_str(), "first");
}

TEST(RiRavVector, BrokenCopyFailsThePushWithItsStatus)
{
    RiRavVector<BrokenCopy> v;
    EXPECT_EQ(v.push_back(BrokenCopy()), 8);
    EXPECT_EQ(v.af(), 8);
}

TEST(RiRavVectorDeathTest, MisuseStopsThroughTheAssertionHandler)
{
    EXPECT_DEATH(
        {
            RiRavVector<int> v;
            v.back();
        },
        AssertionPattern("RiRavLib/RiRavVector", "!af_ && size()"));
    EXPECT_DEATH(
        {
            RiRavVector<int> v;
            v.pop_back();
        },
        AssertionPattern("RiRavLib/RiRavVector", "!af_ && s_"));
    EXPECT_DEATH(
        {
            RiRavVector<int> v;
            v.push_back(1);
            v[1];
        },
        AssertionPattern("RiRavLib/RiRavVector", "!af_ && i<s_"));
    // After one broken push the vector keeps its failed status, so the second push_back stops on
    // "!af_".
    EXPECT_DEATH(
        {
            RiRavVector<BrokenCopy> v;
            v.push_back(BrokenCopy());
            v.push_back(BrokenCopy());
        },
        AssertionPattern("RiRavLib/RiRavVector", "!af_"));
}
