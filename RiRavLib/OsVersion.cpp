/*
 * Orders version triples lexicographically and caches a successful system query.
 */
#include "RiRavLib/OsVersion.h"

#include <tuple>

bool operator<(const OsVersionInfo& a, const OsVersionInfo& b)
{
    return std::tie(a.platformId, a.majorVersion, a.minorVersion) <
           std::tie(b.platformId, b.majorVersion, b.minorVersion);
}

bool operator==(const OsVersionInfo& a, const OsVersionInfo& b)
{
    return a.platformId == b.platformId && a.majorVersion == b.majorVersion && a.minorVersion == b.minorVersion;
}

OsVersionInfo OsVersionCache::Get()
{
    if (!m_known) {
        OsVersionInfo info;
        // The query fills a local copy, so a failure leaves m_info untouched: zeros until a query
        // succeeds, after which the system is never asked again.
        if (m_query(info)) {
            m_info = info;
            m_known = true;
        }
    }
    return m_info;
}
