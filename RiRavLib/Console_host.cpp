// The host's console has no code page of its own: the text is written as it
// is, and into the log as the ANSI stand-in reads it.
#include "Console.h"

#include "RiRavLib/RunLog.h"
#include "RiRavLib/TextCodec.h"

#include <cstdio>

namespace {

void WriteLine(std::FILE* stream, const std::string& text)
{
    WriteRunLogLine(Utf8FromAnsi(text));
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void ConsoleLine(const std::string& ansiText)
{
    WriteLine(stdout, ansiText);
}

void RelayedConsoleLine(const std::string& consoleText)
{
    WriteLine(stdout, consoleText);
}

void ConsoleErrorLine(const std::string& ansiText)
{
    WriteLine(stderr, ansiText);
}
