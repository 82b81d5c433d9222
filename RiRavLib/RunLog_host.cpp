// The host's log, for the tests of what the programs write into it: the same
// file contents through the C library, with the reason in the C library's
// words.
#include "RiRavLib/RunLog.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::FILE* g_log = nullptr;
std::wstring g_path;

}  // namespace

void OpenRunLog(const std::wstring& path)
{
    std::FILE* log = std::fopen(Utf8FromWide(path).c_str(), "ab");
    if (log == nullptr)
        throw InstallError("Cannot open the log file '" + AnsiFromWide(path) +
                           "' for appending: " + std::strerror(errno));
    if (g_log != nullptr)
        std::fclose(g_log);
    g_log = log;
    g_path = path;
    if (std::fseek(g_log, 0, SEEK_END) == 0 && std::ftell(g_log) == 0) {
        std::fputs("\xEF\xBB\xBF", g_log);
        std::fflush(g_log);
    }
}

bool RunLogIsOpen()
{
    return g_log != nullptr;
}

std::wstring RunLogPath()
{
    return g_path;
}

void WriteRunLogLine(const std::string& utf8Line)
{
    if (g_log == nullptr)
        return;
    std::fwrite(utf8Line.data(), 1, utf8Line.size(), g_log);
    std::fputs("\r\n", g_log);
    std::fflush(g_log);
}

void EndRunLog(unsigned long exitCode)
{
    if (g_log == nullptr)
        return;
    WriteRunLogLine(RunLogExitLine(exitCode));
    std::fclose(g_log);
    g_log = nullptr;
    g_path.clear();
}
