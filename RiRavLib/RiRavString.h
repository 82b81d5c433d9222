// The support library's narrow string: a datavect of characters whose size
// counts the terminating zero (an empty string has size 0 or 1). Copies
// never share storage. A failed allocation sets the sticky status af()
// instead of throwing; see datavect.
#pragma once

#include "RiRavLib/datavect.h"

#include <cstddef>

class RiRavString : protected datavect<char> {
public:
    RiRavString() = default;
    // length -1 (any negative length) takes the text up to its zero byte.
    RiRavString(const char* text, long length = -1);
    // extend characters of str from off on; off may be at most str.length(),
    // and off + extend at most str.length() + 1. Copying stops at the end.
    RiRavString(const RiRavString& str, std::size_t off, std::size_t extend);
    RiRavString(const RiRavString& other) = default;
    RiRavString(RiRavString&& other) noexcept = default;
    RiRavString& operator=(const RiRavString& other);
    RiRavString& operator=(const char* text);

    RiRavString& Assign(const char* text, long length = -1);
    RiRavString& Append(const char* text, long length = -1);
    RiRavString& Append(const RiRavString& other);
    RiRavString& operator+=(const char* text) { return Append(text); }
    RiRavString& operator+=(const RiRavString& other) { return Append(other); }

    RiRavString Substring(std::size_t off, std::size_t extend) const { return RiRavString(*this, off, extend); }

    char& operator[](std::size_t i);
    char operator[](std::size_t i) const;

    std::size_t length() const;
    // Always a zero-terminated text, "" for an empty string.
    const char* c_str() const;

    using datavect<char>::af;
    using datavect<char>::size;

private:
    std::size_t length_unchecked() const { return s_ ? s_ - 1 : 0; }
};
