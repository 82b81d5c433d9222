/*
 * Exercises the process-wide random source: Init and Release keep a count, and GenRandom works
 * only while that count is above zero. A RiRavRandomSession holds one count for its scope.
 * Failures go into the RiRavErrorInfo passed in, and the tests compare its formatted entries.
 */
#include "RiRavLib/RiRavRandom.h"

#include "RiRavLib/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Formatted(const RiRavErrorInfo& info)
{
    // The entries are joined with newlines and copied out through c_str().
    return info.Format("\n").c_str();
}

// Asks for one byte and discards it; only whether GenRandom succeeded matters.
bool SourceIsInitialized()
{
    RiRavErrorInfo info;
    unsigned char byte;
    return RiRavRandom::GenRandom(&byte, 1, info);
}

} // namespace

// Each test leaves the process-wide source as it found it: not initialised.

TEST(RiRavRandom, GenRandomBeforeInitFailsWithItsText)
{
    RiRavErrorInfo info;
    unsigned char buffer[4] = {};
    EXPECT_FALSE(RiRavRandom::GenRandom(buffer, sizeof buffer, info));
    EXPECT_EQ(Formatted(info), "[Error] RiRavRandom::GenRandom() - not initialized");
}

TEST(RiRavRandom, ReferenceCountKeepsTheProviderUntilTheLastRelease)
{
    RiRavErrorInfo info;
    ASSERT_TRUE(RiRavRandom::Init(info));
    // Two Inits and one Release leave the count at one, so generation still works.
    ASSERT_TRUE(RiRavRandom::Init(info));
    RiRavRandom::Release();

    unsigned char a[32] = {}, b[32] = {};
    EXPECT_TRUE(RiRavRandom::GenRandom(a, sizeof a, info));
    EXPECT_TRUE(RiRavRandom::GenRandom(b, sizeof b, info));
    // Two equal 32-byte draws would be vanishingly unlikely, so differing bytes show that real
    // output was produced.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    EXPECT_TRUE(info.Empty()) << Formatted(info);

    RiRavRandom::Release();
    // The second Release brings the count to zero. info was empty, so the failure is its only
    // entry.
    EXPECT_FALSE(RiRavRandom::GenRandom(a, sizeof a, info));
    EXPECT_EQ(Formatted(info), "[Error] RiRavRandom::GenRandom() - not initialized");

    // A fresh start after the last release opens the provider again.
    RiRavErrorInfo again;
    ASSERT_TRUE(RiRavRandom::Init(again));
    EXPECT_TRUE(RiRavRandom::GenRandom(a, sizeof a, again));
    RiRavRandom::Release();
}

TEST(RiRavRandom, ZeroLengthSucceedsWithoutTouchingTheBuffer)
{
    RiRavErrorInfo info;
    ASSERT_TRUE(RiRavRandom::Init(info));
    // A null buffer is accepted when the length is zero.
    EXPECT_TRUE(RiRavRandom::GenRandom(nullptr, 0, info));
    EXPECT_TRUE(info.Empty());
    RiRavRandom::Release();
}

TEST(RiRavRandom, ReleaseWithoutInitIsHarmless)
{
    RiRavRandom::Release();
    EXPECT_FALSE(SourceIsInitialized());
    RiRavErrorInfo info;
    ASSERT_TRUE(RiRavRandom::Init(info));
    EXPECT_TRUE(SourceIsInitialized());
    RiRavRandom::Release();
    EXPECT_FALSE(SourceIsInitialized());
}

TEST(RiRavRandomSession, HoldsTheSourceForItsScopeAndNests)
{
    {
        RiRavRandomSession outer;
        {
            RiRavRandomSession inner;
            EXPECT_TRUE(SourceIsInitialized());
        }
        EXPECT_TRUE(SourceIsInitialized());
    }
    EXPECT_FALSE(SourceIsInitialized());
}
