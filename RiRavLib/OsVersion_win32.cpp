/*
 * Reads the Windows platform id and major and minor version through GetVersionExA, handing that
 * query to a function-local static OsVersionCache built on the first call and returning what its
 * Get gives.
 */
#include "RiRavLib/OsVersion.h"

#include <windows.h>

static_assert(sizeof(OSVERSIONINFOA) == 148, "GetVersionExA takes the 148-byte structure");

namespace {

bool QueryWindowsVersion(OsVersionInfo& info)
{
    OSVERSIONINFOA v = {};
    // GetVersionExA reads this size field to tell which structure it was given; the static_assert
    // pins it to the 148-byte one.
    v.dwOSVersionInfoSize = sizeof(v);
    if (!GetVersionExA(&v))
        return false;
    info.platformId = v.dwPlatformId;
    info.majorVersion = v.dwMajorVersion;
    info.minorVersion = v.dwMinorVersion;
    return true;
}

} // namespace

OsVersionInfo CurrentOsVersion()
{
    static OsVersionCache cache(QueryWindowsVersion);
    return cache.Get();
}
