// The running Windows version as the installer compares it: platform id
// first (1 = Windows 95/98/Me, 2 = Windows NT family), then major and minor
// version. The triple compares lexicographically, so every platform-1
// system is below every NT version.
#pragma once

struct OsVersionInfo {
    unsigned long platformId = 0;
    unsigned long majorVersion = 0;
    unsigned long minorVersion = 0;
};

// The platform ids GetVersionExA reports.
constexpr unsigned long kOsPlatformWin32Windows = 1;
constexpr unsigned long kOsPlatformWin32NT = 2;

bool operator<(const OsVersionInfo& a, const OsVersionInfo& b);
bool operator==(const OsVersionInfo& a, const OsVersionInfo& b);
inline bool operator!=(const OsVersionInfo& a, const OsVersionInfo& b) { return !(a == b); }
inline bool operator>(const OsVersionInfo& a, const OsVersionInfo& b) { return b < a; }
inline bool operator<=(const OsVersionInfo& a, const OsVersionInfo& b) { return !(b < a); }
inline bool operator>=(const OsVersionInfo& a, const OsVersionInfo& b) { return !(a < b); }

// Asks the system once and keeps the answer. A failed query leaves all three
// numbers 0 and is not remembered: the next Get asks again.
class OsVersionCache {
public:
    using Query = bool (*)(OsVersionInfo& info);
    explicit OsVersionCache(Query query) : m_query(query) {}
    OsVersionInfo Get();

private:
    Query m_query;
    OsVersionInfo m_info;
    bool m_known = false;
};

// The running system's version (GetVersionExA), cached for the process.
OsVersionInfo CurrentOsVersion();
