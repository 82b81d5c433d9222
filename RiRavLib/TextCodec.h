// Conversions between UTF-16 and the system ANSI code page. Only the command
// line and the TException messages are UTF-16; everything else is ANSI.
// On the host build the "ANSI code page" is Latin-1, enough for the tests.
#pragma once

#include <string>

std::wstring WideFromAnsi(const std::string& text);
// Characters the code page cannot show become '?'.
std::string AnsiFromWide(const std::wstring& text);

// True when the byte starts a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);
