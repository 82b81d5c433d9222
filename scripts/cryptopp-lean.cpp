// Compiled into the Windows build of Crypto++ (scripts/build-deps.sh) in
// place of the two library objects that would otherwise be linked for one
// definition each, and bring most of the library along with them.

// The class templates that the library's headers declare as instantiated
// elsewhere, for the headers in use: modes.h (the CFB mode, which the old
// random pool's cipher refers to through its virtual table) and filters.h
// (the string sinks). The library instantiates them in dll.cpp, together
// with every public-key scheme it has.
#define CRYPTOPP_MANUALLY_INSTANTIATE_TEMPLATES
#include "filters.h"
#include "modes.h"
#include "misc.h"

#include <string>

namespace CryptoPP {

// The decimal (or other base) form of a 64-bit number, as the library's
// error messages print key and buffer sizes; it lives in integer.cpp, which
// would bring big integers, elliptic curves and the standard streams.
// Setting the base's high bit asks for upper-case letters, as in the
// library's own.
template <>
std::string IntToString<word64>(word64 value, unsigned int base)
{
    const unsigned int upperCase = 1U << 31;
    const char letterA = (base & upperCase) ? 'A' : 'a';
    base &= ~upperCase;
    std::string digits;
    do {
        const unsigned int digit = static_cast<unsigned int>(value % base);
        digits.insert(digits.begin(), static_cast<char>(digit < 10 ? '0' + digit : letterA + (digit - 10)));
        value /= base;
    } while (value != 0);
    return digits;
}

}  // namespace CryptoPP
