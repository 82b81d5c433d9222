/*
 * Implements the log on Windows over one global handle, g_log, where INVALID_HANDLE_VALUE means no
 * log is open, and g_path holds the full path while a log is open. OpenRunLog must come first:
 * BeginRunLog, WriteRunLogLine and EndRunLog return without effect while no log is open.
 * BeginRunLog gathers the header's parts from the system, has RunLogHeaderLines format them, and
 * writes each line through the same Append as every other line. EndRunLog writes the exit line,
 * closes the handle and resets both globals, so a later OpenRunLog starts afresh.
 */
#include "RiRavLib/RunLog.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/NumberText.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"

#include <windows.h>

#include <vector>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
std::wstring g_path;

// A log that cannot be written any more (a full disk) is not a reason to
// stop the run it describes: what could not be written is lost.
void Append(const std::string& bytes)
{
    DWORD written = 0;
    // WriteFile may write fewer bytes than asked, so the loop resumes where it stopped. A failure
    // or a zero-byte write ends the loop, so it cannot spin forever.
    for (size_t at = 0; at < bytes.size(); at += written) {
        if (!WriteFile(g_log, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) ||
            written == 0)
            return;
    }
}

std::wstring FullPathOf(const std::wstring& path)
{
    // Called with no buffer, GetFullPathNameW returns the size needed including the zero. If that
    // fails, the path is kept as given.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> full(needed + 1);
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // With a buffer, the call returns the length without the zero only when the path fits. Any
    // other result keeps the path as given.
    return length > 0 && length < full.size() ? std::wstring(full.data(), length) : path;
}

LocalTime Now()
{
    FILETIME utc = {}, local = {};
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME t = {};
    FileTimeToSystemTime(&local, &t);
    ULARGE_INTEGER u, l;
    u.LowPart = utc.dwLowDateTime;
    u.HighPart = utc.dwHighDateTime;
    l.LowPart = local.dwLowDateTime;
    l.HighPart = local.dwHighDateTime;
    // File times count 100 ns; offsets are whole minutes.
    const long long difference = static_cast<long long>(l.QuadPart) - static_cast<long long>(u.QuadPart);
    LocalTime time;
    time.year = t.wYear;
    time.month = t.wMonth;
    time.day = t.wDay;
    time.hour = t.wHour;
    time.minute = t.wMinute;
    time.second = t.wSecond;
    // 600000000 units of 100 ns make one minute. A local clock one hour ahead of UTC gives
    // 36000000000 / 600000000 = 60.
    time.offsetMinutes = static_cast<long>(difference / 600000000LL);
    return time;
}

std::string ProgramFile()
{
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    // A length equal to the buffer size means the path was cut off. In that case an empty text is
    // used rather than a truncated path.
    return Utf8FromWide(std::wstring(path, length < MAX_PATH * 2 ? length : 0));
}

std::string WindowsVersion()
{
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(&v))
        return "unknown (" + DescribeWindowsError(GetLastError()) + ")";
    std::string text = DecimalText(v.dwMajorVersion) + "." + DecimalText(v.dwMinorVersion) + "." +
                       DecimalText(v.dwBuildNumber & 0xFFFF);
    if (v.szCSDVersion[0] != L'\0')
        text += " " + Utf8FromWide(v.szCSDVersion);
    if (v.dwPlatformId != VER_PLATFORM_WIN32_NT)
        text += " (platform " + DecimalText(v.dwPlatformId) + ")";
    return text;
}

// The account the run's rights come from, with its domain: the system
// account of a deployment tool reads "NT AUTHORITY\SYSTEM".
std::string UserName()
{
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        // This first call only asks for the size. The buffer gets at least one byte so that data()
        // is usable; if size stays 0, the second call fails and the code falls back below.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size > 0 ? size : 1);
        const bool known = GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE;
        CloseHandle(token);
        if (known) {
            wchar_t name[256] = {}, domain[256] = {};
            DWORD nameSize = 256, domainSize = 256;
            SID_NAME_USE use;
            if (LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, name, &nameSize,
                                  domain, &domainSize, &use))
                return Utf8FromWide(domain[0] != L'\0' ? std::wstring(domain) + L"\\" + name : std::wstring(name));
        }
    }
    // This fallback runs when the token, its user or the account lookup fails. It gives the plain
    // name without a domain, or "unknown" with the system's reason.
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) ? Utf8FromWide(name) : "unknown (" + DescribeWindowsError(GetLastError()) + ")";
}

}  // namespace

void OpenRunLog(const std::wstring& path)
{
    // Appending only: every write lands at the end of the file, also when
    // another process of the run (the uninstaller's relaunched copy) has
    // appended to it meanwhile. Written through, so that a line is on disk
    // before the run goes on.
    HANDLE log = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        throw InstallError("Cannot open the log file '" + AnsiFromWide(path) +
                           "' for appending: " + DescribeWindowsError(GetLastError()));
    // The new file is opened before the old handle is closed. A failed reopen therefore throws and
    // leaves the log that was already open in place.
    if (g_log != INVALID_HANDLE_VALUE)
        CloseHandle(g_log);
    g_log = log;
    // The full path is kept so that RunLogPath still names the same file after the current
    // directory changes.
    g_path = FullPathOf(path);
    LARGE_INTEGER size = {};
    // Only an empty file gets the byte order mark, so appending to an existing log never writes it
    // again in the middle.
    if (GetFileSizeEx(g_log, &size) && size.QuadPart == 0)
        Append("\xEF\xBB\xBF");
}

bool RunLogIsOpen()
{
    return g_log != INVALID_HANDLE_VALUE;
}

std::wstring RunLogPath()
{
    return RunLogIsOpen() ? g_path : std::wstring();
}

void WriteRunLogLine(const std::string& utf8Line)
{
    if (RunLogIsOpen())
        Append(utf8Line + "\r\n");
}

void BeginRunLog(const std::string& program, bool interactive)
{
    if (!RunLogIsOpen())
        return;
    RunLogHeader header;
    header.program = program;
    header.time = IsoLocalTime(Now());
    header.programFile = ProgramFile();
    header.commandLine = Utf8FromWide(GetCommandLineW());
    header.windows = WindowsVersion();
    header.user = UserName();
    header.interactive = interactive;
    for (const std::string& line : RunLogHeaderLines(header))
        WriteRunLogLine(line);
}

void EndRunLog(unsigned long exitCode)
{
    if (!RunLogIsOpen())
        return;
    WriteRunLogLine(RunLogExitLine(exitCode));
    // Both globals are reset, so later writes are ignored and RunLogIsOpen reports false.
    CloseHandle(g_log);
    g_log = INVALID_HANDLE_VALUE;
    g_path.clear();
}
