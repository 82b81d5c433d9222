// Texts of Windows error codes and of failed Windows and COM calls.
#pragma once

#include <string>

// "Windows error <code>" (decimal up to 99999, else 0x%08lx), then ": " and
// WinErrorMessage(code) when that is not empty.
std::string DescribeWindowsError(unsigned long code);

// The system's text for the code, trailing CR/LF removed; when the system has
// none, the built-in text (BuiltinErrorText). Never fails; keeps the thread's
// last-error value.
std::string WinErrorMessage(unsigned long code);

// The built-in fallback: the table's text, or "Error errorCode <code> received.".
std::string BuiltinErrorText(unsigned long code);

// Removes every trailing line feed and carriage return; system message texts
// end with "\r\n", which must not reach a console line.
void StripTrailingLineBreaks(std::string& text);
