/*
 * Checks that CurrentOsVersion matches GetVersionExA field by field on the running system, and
 * that the system is in the NT family at version 4.0 or later.
 */
#include "RiRavLib/OsVersion.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(CurrentOsVersion, ReportsWhatTheSystemSays)
{
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    ASSERT_TRUE(GetVersionExA(&v));
    const OsVersionInfo current = CurrentOsVersion();
    EXPECT_EQ(current.platformId, v.dwPlatformId);
    EXPECT_EQ(current.majorVersion, v.dwMajorVersion);
    EXPECT_EQ(current.minorVersion, v.dwMinorVersion);
    // The test prefix is an NT-family system.
    EXPECT_EQ(current.platformId, kOsPlatformWin32NT);
    EXPECT_TRUE(current >= (OsVersionInfo{2, 4, 0}));
}

} // namespace
