// Standard output of the programs: one line at a time, flushed at once, and
// the same line in the run's log when it keeps one (RunLog.h).
//
// Texts are handed over in the ANSI code page, as the programs hold them;
// this is the one place where they cross to the console, converted to the
// console's code page (ToConsoleText), and to the log, converted to UTF-8.
#pragma once

#include <string>

// Writes the text, a line feed, and flushes.
void ConsoleLine(const std::string& ansiText);

// A line that a program started by the run wrote to its own standard output,
// in the console's code page already: written as it is.
void RelayedConsoleLine(const std::string& consoleText);

// As ConsoleLine, on standard error.
void ConsoleErrorLine(const std::string& ansiText);
