// Host stand-in for the ANSI code page: Latin-1, or code page 932's
// double-byte characters when a test asks for them (HostCodePage.h).
#include "TextCodec.h"

#include "HostCodePage.h"

namespace {

unsigned g_codePage = 1252;

}  // namespace

void SetHostAnsiCodePage(unsigned codePage)
{
    g_codePage = codePage;
}

// A double-byte character becomes one wide character of its own, as on
// Windows, so that its second byte is never read as a backslash or a quote
// by the command-line parser: a private-use code point made of both bytes.
const unsigned long kDoubleByteBase = 0xF0000;

std::wstring WideFromAnsi(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsAnsiLeadByte(c) && i + 1 < text.size()) {
            const unsigned char trail = static_cast<unsigned char>(text[++i]);
            out.push_back(static_cast<wchar_t>(kDoubleByteBase + (c << 8) + trail));
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

namespace {

// Appends the character's bytes; false when the code page lacks it.
bool AppendAnsi(wchar_t c, std::string& out)
{
    const unsigned long code = static_cast<unsigned long>(c);
    // A lone lead byte would swallow the byte after it.
    if (code < 256 && !IsAnsiLeadByte(static_cast<unsigned char>(code))) {
        out.push_back(static_cast<char>(code));
        return true;
    }
    if (code >= kDoubleByteBase && code < kDoubleByteBase + 0x10000 &&
        IsAnsiLeadByte(static_cast<unsigned char>((code - kDoubleByteBase) >> 8))) {
        out.push_back(static_cast<char>((code - kDoubleByteBase) >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
        return true;
    }
    return false;
}

}  // namespace

std::string AnsiFromWide(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (!AppendAnsi(c, out))
            out.push_back('?');
    }
    return out;
}

std::optional<std::string> ExactAnsiFromWide(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (!AppendAnsi(c, out))
            return std::nullopt;
    }
    return out;
}

unsigned AnsiCodePage()
{
    return g_codePage;
}

bool IsAnsiLeadByte(unsigned char byte)
{
    if (g_codePage != 932)
        return false;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
