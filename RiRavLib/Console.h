// Standard output of the installer: one line at a time, flushed at once.
#pragma once

#include <string>

// Converts a text from the ANSI code page to the console's code page. Every
// path or system text put into a console line passes through it.
std::string ToConsoleText(const std::string& ansiText);

// Writes the text, a line feed, and flushes. The text is written as given:
// callers convert the parts that need it with ToConsoleText.
void ConsoleLine(const std::string& text);
