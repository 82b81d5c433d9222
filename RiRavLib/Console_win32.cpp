#include "Console.h"

#include "RiRavLib/FaultPoint.h"
#include "RiRavLib/RunLog.h"
#include "RiRavLib/TextCodec.h"

#include <windows.h>

#include <cstdio>

namespace {

std::wstring WideFromCodePage(UINT codePage, const std::string& text)
{
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// Converts a text from the ANSI code page to the console's code page.
std::string ToConsoleText(const std::string& ansiText)
{
    UINT ansi = GetACP();
    UINT console = GetConsoleCP();
    if (ansiText.empty() || console == 0 || console == ansi)
        return ansiText;
    const std::wstring wide = WideFromCodePage(ansi, ansiText);
    const int n = static_cast<int>(wide.size());
    if (n <= 0)
        return ansiText;
    int m = WideCharToMultiByte(console, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0)
        return ansiText;
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(console, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

void WriteLine(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void ConsoleLineTo(std::FILE* stream, const std::string& ansiText)
{
    // The log first: a line shown on the console is on disk already.
    if (RunLogIsOpen())
        WriteRunLogLine(Utf8FromAnsi(ansiText));
    WriteLine(stream, ToConsoleText(ansiText));
}

}  // namespace

void ConsoleLine(const std::string& ansiText)
{
    ConsoleLineTo(stdout, ansiText);
    FAULT_POINT("line", ansiText);
}

void RelayedConsoleLine(const std::string& consoleText)
{
    // The program wrote for the console this one shares, or, where there is
    // none, in the ANSI code page, as ToConsoleText leaves it then.
    if (RunLogIsOpen()) {
        const UINT console = GetConsoleCP();
        WriteRunLogLine(Utf8FromWide(WideFromCodePage(console != 0 ? console : GetACP(), consoleText)));
    }
    WriteLine(stdout, consoleText);
}

void ConsoleErrorLine(const std::string& ansiText)
{
    ConsoleLineTo(stderr, ansiText);
}
