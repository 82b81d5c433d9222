#include "context/ShellFolders.h"

#include "RiRavLib/Path.h"

#include <tuple>

namespace {

const char ShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char UserShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::optional<std::string> FromShell(SpecialFolderSource& source, SpecialFolderId folder)
{
    if (source.InternetExplorerVersion() < MinimumShellFolderIeVersion)
        return std::nullopt;
    return source.ShellFolder(folder);
}

std::optional<std::string> Machine(SpecialFolderSource& source, const std::string& subkey, const char* value)
{
    return source.RegistryString("HKEY_LOCAL_MACHINE\\" + subkey, value);
}

std::optional<std::string> User(SpecialFolderSource& source, const std::string& subkey, const char* value)
{
    return source.RegistryString("HKEY_CURRENT_USER\\" + subkey, value);
}

// One %u conversion of scanf, exactly as the C runtime of the Windows
// programs reads it: blanks skipped, an optional sign, decimal digits up to
// the first other character. A magnitude beyond 32 bits reads as the largest
// value, and a minus sign negates it modulo 2^32 ("-1" is 4294967295).
// Without a digit nothing is stored and false is returned. text ends up
// after what was read.
bool ScanUnsigned(const char*& text, unsigned& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    const unsigned kLargest = 0xFFFFFFFFu;
    unsigned magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        magnitude = magnitude > (kLargest - digit) / 10 ? kLargest : magnitude * 10 + digit;
    }
    value = negative ? 0u - magnitude : magnitude;
    text = p;
    return true;
}

}  // namespace

bool operator<(const IeVersion& a, const IeVersion& b)
{
    return std::tie(a.majorVersion, a.minorVersion, a.build) < std::tie(b.majorVersion, b.minorVersion, b.build);
}

bool operator==(const IeVersion& a, const IeVersion& b)
{
    return std::tie(a.majorVersion, a.minorVersion, a.build) == std::tie(b.majorVersion, b.minorVersion, b.build);
}

// An existing but empty value is an answer too; only a missing one moves the
// look-up on to the next source.

std::string ProgramFilesFolderFrom(SpecialFolderSource& source)
{
    if (auto path = FromShell(source, FolderProgramFiles))
        return *path;
    if (auto path = Machine(source, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"))
        return *path;
    return "C:\\Program Files";
}

std::string ProgramsFolderFrom(SpecialFolderSource& source)
{
    if (auto path = FromShell(source, FolderPrograms))
        return *path;
    if (auto path = User(source, ShellFoldersKey, "Programs"))
        return *path;
    if (auto path = User(source, UserShellFoldersKey, "Programs"))
        return *path;
    return std::string();
}

std::string CommonProgramsFolderFrom(SpecialFolderSource& source)
{
    if (auto path = FromShell(source, FolderCommonPrograms))
        return *path;
    if (auto path = Machine(source, ShellFoldersKey, "Common Programs"))
        return *path;
    return ProgramsFolderFrom(source);
}

std::string CommonAdminToolsFolderFrom(SpecialFolderSource& source)
{
    if (auto path = FromShell(source, FolderCommonAdminTools))
        return *path;
    if (auto path = Machine(source, ShellFoldersKey, "Common Administrative Tools"))
        return *path;
    std::string commonPrograms = CommonProgramsFolderFrom(source);
    if (commonPrograms.empty())
        return std::string();
    // Before the shell knew this folder, NT 4.0 and Windows 2000/XP kept it
    // under the common Programs folder, each by its own name.
    const OsVersionInfo os = source.OsVersion();
    const OsVersionInfo nt40{2, 4, 0}, win2000{2, 5, 0}, winXp{2, 5, 1};
    if (os == nt40)
        return JoinPath(commonPrograms, "Administrative Tools (Common)");
    if (os >= win2000 && os <= winXp)
        return JoinPath(commonPrograms, "Administrative Tools");
    return std::string();
}

IeVersion IeVersionFromRegistryValues(const std::optional<std::string>& version, const std::optional<std::string>& iver,
                                      const std::optional<std::string>& build)
{
    IeVersion result;
    if (version) {
        // "%u.%u.%u": each number after the first needs its dot; the first
        // that is missing ends the reading and leaves the rest at 0.
        const char* text = version->c_str();
        unsigned* const parts[] = {&result.majorVersion, &result.minorVersion, &result.build};
        for (unsigned* part : parts) {
            if (part != parts[0] && *text++ != '.')
                break;
            if (!ScanUnsigned(text, *part))
                break;
        }
        return result;
    }
    if (!iver)
        return result;
    if (EqualsIgnoreCase(*iver, "101"))
        return IeVersion{4, 40, 308};
    if (EqualsIgnoreCase(*iver, "102"))
        return IeVersion{4, 40, 520};
    if (EqualsIgnoreCase(*iver, "103")) {
        result = IeVersion{4, 70, 1155};
        if (build) {
            const char* text = build->c_str();
            ScanUnsigned(text, result.build);
        }
    }
    return result;
}
