/*
 * Formats unsigned numbers in base 10 or 16 through one shared digit loop.
 */
#include "RiRavLib/NumberText.h"

namespace {

// Digits are collected least significant first, then copied out in reverse after the zero pad; the
// do-while makes 0 print as "0". Example: 42 with minDigits 5 gives "00042", 255 in base 16 gives
// "ff".
std::string DigitsInBase(unsigned long long value, unsigned base, unsigned minDigits)
{
    static const char kDigits[] = "0123456789abcdef";
    // 64 bits need at most 20 decimal digits; a wider pad is filled with zeros.
    char digits[20];
    unsigned count = 0;
    do {
        digits[count++] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    std::string text(minDigits > count ? minDigits - count : 0, '0');
    while (count > 0)
        text += digits[--count];
    return text;
}

}  // namespace

std::string DecimalText(unsigned long long value, unsigned minDigits)
{
    return DigitsInBase(value, 10, minDigits);
}

std::string HexText(unsigned long long value, unsigned minDigits)
{
    return DigitsInBase(value, 16, minDigits);
}
