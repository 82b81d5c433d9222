#include "Console.h"

#include "RiRavLib/FaultPoint.h"

#include <windows.h>

#include <cstdio>

std::string ToConsoleText(const std::string& ansiText)
{
    UINT ansi = GetACP();
    UINT console = GetConsoleCP();
    if (ansiText.empty() || console == 0 || console == ansi)
        return ansiText;
    int n = MultiByteToWideChar(ansi, 0, ansiText.data(), static_cast<int>(ansiText.size()), nullptr, 0);
    if (n <= 0)
        return ansiText;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(ansi, 0, ansiText.data(), static_cast<int>(ansiText.size()), &wide[0], n);
    int m = WideCharToMultiByte(console, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0)
        return ansiText;
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(console, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

void ConsoleLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    FAULT_POINT("line", text);
}
