#include "Console.h"

#include <cstdio>

std::string ToConsoleText(const std::string& ansiText)
{
    return ansiText;
}

void ConsoleLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
