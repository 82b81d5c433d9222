/*
 * Tests OsVersionInfo comparison, which orders by platform first, then major version, then minor
 * version. It also tests OsVersionCache. The cache returns zeros while its query fails and asks
 * again on the next Get. Once the query succeeds, the cache keeps that answer and does not ask
 * again.
 */
#include "RiRavLib/OsVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(OsVersionInfo, ComparesPlatformThenMajorThenMinor)
{
    const OsVersionInfo minimum{2, 4, 0};
    struct Case {
        OsVersionInfo v;
        bool atLeastMinimum;
    };
    // Every platform 1 version sorts below platform 2, whatever its numbers, and all zeros, the
    // failed-query value, is below the minimum.
    const Case cases[] = {
        {{2, 4, 0}, true},    // NT 4.0
        {{2, 3, 51}, false},  // NT 3.51
        {{2, 5, 0}, true},    // 2000
        {{2, 6, 1}, true},    // 7
        {{2, 10, 0}, true},
        {{1, 4, 10}, false},  // 98
        {{1, 4, 90}, false},  // Me
        {{1, 99, 99}, false}, // any platform-1 version
        {{3, 0, 0}, true},
        {{0, 0, 0}, false},   // unknown: the query failed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v >= minimum, c.atLeastMinimum) << c.v.platformId << "." << c.v.majorVersion << "." << c.v.minorVersion;
        EXPECT_EQ(c.v < minimum, !c.atLeastMinimum);
    }
    EXPECT_TRUE((OsVersionInfo{2, 4, 1}) > minimum);
    EXPECT_TRUE((OsVersionInfo{2, 4, 0}) == minimum);
    EXPECT_TRUE((OsVersionInfo{2, 4, 1}) != minimum);
    EXPECT_TRUE((OsVersionInfo{2, 4, 0}) <= minimum);
}

int g_calls = 0;
bool g_succeed = false;

bool FakeQuery(OsVersionInfo& info)
{
    ++g_calls;
    // A failing system call may leave garbage behind; it must not be used.
    info = OsVersionInfo{9, 9, 9};
    if (!g_succeed)
        return false;
    info = OsVersionInfo{2, 5, 1};
    return true;
}

TEST(OsVersionCache, FailureGivesZerosAndIsRetriedSuccessIsKept)
{
    g_calls = 0;
    g_succeed = false;
    OsVersionCache cache(FakeQuery);
    EXPECT_EQ(cache.Get(), (OsVersionInfo{0, 0, 0}));
    EXPECT_EQ(cache.Get(), (OsVersionInfo{0, 0, 0}));
    EXPECT_EQ(g_calls, 2);
    g_succeed = true;
    EXPECT_EQ(cache.Get(), (OsVersionInfo{2, 5, 1}));
    g_succeed = false;
    EXPECT_EQ(cache.Get(), (OsVersionInfo{2, 5, 1}));
    // Two failed calls and one success make three calls; the fourth Get used the kept value.
    EXPECT_EQ(g_calls, 3);
}

} // namespace
