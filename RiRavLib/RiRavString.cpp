/*
 * Implements construction, assignment, appending and indexing over the datavect's storage p_ and
 * size s_, where s_ counts the terminating zero. Assign and Append measure their input with
 * TextLength, resize the storage, copy, and then write the closing zero. When resize reports a
 * failure they return at once, and the failure stays in the datavect's sticky status. Each reading
 * method asserts that this status is clear.
 */
#include "RiRavLib/RiRavString.h"

#include <cstring>

namespace {

// A null text counts as empty whatever length is passed. A negative length measures up to the zero
// byte: ("abc", -1) gives 3, while ("abc", 2) gives 2.
std::size_t TextLength(const char* text, long length)
{
    if (!text)
        return 0;
    return length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
}

} // namespace

RiRavString::RiRavString(const char* text, long length)
{
    Assign(text, length);
}

RiRavString::RiRavString(const RiRavString& str, std::size_t off, std::size_t extend)
{
    RIRAV_ASSERT(!str.af_, "RiRavLib/RiRavString");
    std::size_t available = str.length();
    RIRAV_ASSERT_TEXT(off <= available, "off <= str.size()", "RiRavLib/RiRavString");
    // Example: str "hello" (length 5), off 3, extend 3 passes because 3 <= 5 - 3 + 1. The count
    // below is then min(3, 2) = 2, giving "lo".
    RIRAV_ASSERT_TEXT(extend <= available - off + 1, "off + extend <= str.size() + 1", "RiRavLib/RiRavString");
    // The one character past the end that the check admits is the
    // terminating zero; it is never copied as content.
    std::size_t count = extend < available - off ? extend : available - off;
    Assign(str.c_str() + off, static_cast<long>(count));
}

RiRavString& RiRavString::operator=(const RiRavString& other)
{
    if (this != &other)
        Assign(other.c_str(), static_cast<long>(other.length()));
    return *this;
}

RiRavString& RiRavString::operator=(const char* text)
{
    return Assign(text);
}

RiRavString& RiRavString::Assign(const char* text, long length)
{
    RIRAV_ASSERT(!af_, "RiRavLib/RiRavString");
    std::size_t n = TextLength(text, length);
    // The text may be a piece of this very string: keep its offset, not its
    // address, across a reallocation.
    bool inside = text && p_ && text >= p_ && text < p_ + s_;
    std::size_t offset = inside ? static_cast<std::size_t>(text - p_) : 0;
    // An empty text keeps allocated storage but shrinks it to the lone zero. A string that never
    // allocated stays at size 0, which c_str reads as "".
    if (n == 0) {
        if (s_ && resize(1) == 0)
            p_[0] = '\0';
        return *this;
    }
    if (inside) {
        // Source and destination overlap, so memmove is needed. The piece is moved to the front
        // before the storage shrinks. Assigning p_ + 2 of "hello" with n 3 moves "llo" down, then
        // resize(4) leaves room for its zero.
        std::memmove(p_, p_ + offset, n);
        if (resize(n + 1) == 0)
            p_[n] = '\0';
        return *this;
    }
    // On failure nothing is copied; the status is left in af().
    if (resize(n + 1) != 0)
        return *this;
    std::memcpy(p_, text, n);
    p_[n] = '\0';
    return *this;
}

RiRavString& RiRavString::Append(const char* text, long length)
{
    RIRAV_ASSERT(!af_, "RiRavLib/RiRavString");
    std::size_t n = TextLength(text, length);
    if (n == 0)
        return *this;
    bool inside = text && p_ && text >= p_ && text < p_ + s_;
    std::size_t offset = inside ? static_cast<std::size_t>(text - p_) : 0;
    std::size_t old = length_unchecked();
    // old + n + 1 must fit in size_t. Rather than wrap around to a small size, the string is
    // marked as failed.
    if (n > SIZE_MAX - old - 1) {
        af_ = kAllocationFailed;
        return *this;
    }
    if (resize(old + n + 1) != 0)
        return *this;
    // resize may have moved p_, so a source inside this string is found again from its saved
    // offset. memmove covers the case where source and destination overlap.
    std::memmove(p_ + old, inside ? p_ + offset : text, n);
    p_[old + n] = '\0';
    return *this;
}

RiRavString& RiRavString::Append(const RiRavString& other)
{
    RIRAV_ASSERT(!other.af_, "RiRavLib/RiRavString");
    return Append(other.c_str(), static_cast<long>(other.length()));
}

char& RiRavString::operator[](std::size_t i)
{
    // The index must be below length(), so the terminating zero cannot be reached through
    // operator[].
    RIRAV_ASSERT(!af_ && i<length(), "RiRavLib/RiRavString");
    return p_[i];
}

char RiRavString::operator[](std::size_t i) const
{
    RIRAV_ASSERT(!af_ && i<length(), "RiRavLib/RiRavString");
    return p_[i];
}

std::size_t RiRavString::length() const
{
    RIRAV_ASSERT(!af_, "RiRavLib/RiRavString");
    return length_unchecked();
}

const char* RiRavString::c_str() const
{
    RIRAV_ASSERT(!af_, "RiRavLib/RiRavString");
    return s_ ? p_ : "";
}
