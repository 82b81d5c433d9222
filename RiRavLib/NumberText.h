// Unsigned numbers as text, for messages, file names and command-line values.
// The same digits as printf's %u and %x (lower case), zero-padded on the left
// to at least minDigits digits as with "%0<minDigits>u" / "%0<minDigits>x".
// They stand in for the printf family so that the programs do not carry a
// formatter for the few conversions they use.
#pragma once

#include <string>

std::string DecimalText(unsigned long long value, unsigned minDigits = 1);
std::string HexText(unsigned long long value, unsigned minDigits = 1);
