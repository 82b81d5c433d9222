/*
 * Encodes wide text as UTF-8. Each wide character, or each high/low surrogate pair joined into one
 * code point, goes through AppendUtf8. A lone surrogate or a value past U+10FFFF becomes U+FFFD,
 * and Utf8FromAnsi goes through the wide form first.
 */
#include "TextCodec.h"

namespace {

void AppendUtf8(std::string& out, unsigned long code)
{
    // The byte count follows the code's range; e.g. U+00E9 is below 0x800, so it becomes 0xC0|0x03
    // = 0xC3 and then 0x80|0x29 = 0xA9.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool IsHighSurrogate(unsigned long code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}

bool IsLowSurrogate(unsigned long code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

const unsigned long kReplacementCharacter = 0xFFFD;

}  // namespace

std::string Utf8FromWide(const std::wstring& text)
{
    std::string out;
    // One byte per character is the least UTF-8 needs, so longer output only grows past this.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long code = static_cast<unsigned long>(text[i]);
        if (IsHighSurrogate(code) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<unsigned long>(text[i + 1]))) {
            // Joins the pair, and ++i consumes its low half; e.g. 0xD83D, 0xDE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned long>(text[++i]) - 0xDC00);
        } else if (IsHighSurrogate(code) || IsLowSurrogate(code) || code > 0x10FFFF) {
            code = kReplacementCharacter;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::string Utf8FromAnsi(const std::string& text)
{
    return Utf8FromWide(WideFromAnsi(text));
}
