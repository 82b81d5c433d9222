// Conversions between UTF-16 and the system ANSI code page, and to UTF-8.
// Only the command line and the TException messages are UTF-16; everything
// else is ANSI, except the run's log, which is UTF-8 so that it reads the
// same on whichever machine it is collected.
// On the host build the "ANSI code page" is Latin-1, enough for the tests.
//
// No conversion to the code page ever puts a look-alike in place of a
// character the code page lacks: a fullwidth quotation mark or backslash
// in a folder name turned into a real one would change what a path or a
// command line means. Such a character becomes '?', or, where the text must
// stay exact (a path), the conversion reports that it cannot be done.
#pragma once

#include <optional>
#include <string>

std::wstring WideFromAnsi(const std::string& text);
// Characters the code page cannot show become '?'.
std::string AnsiFromWide(const std::wstring& text);
// The text in the code page when it spells every character exactly (the
// text converts back to itself); nothing when a character would be lost.
std::optional<std::string> ExactAnsiFromWide(const std::wstring& text);

// The number of the ANSI code page (1252, 932, ...), for messages.
unsigned AnsiCodePage();

// True when the byte starts a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// UTF-16 to UTF-8 (on the host, wchar_t holds code points). A surrogate
// without its partner becomes U+FFFD, the replacement character.
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromAnsi(const std::string& text);
