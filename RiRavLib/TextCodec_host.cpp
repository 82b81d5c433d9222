// Host stand-in for the ANSI code page: Latin-1.
#include "TextCodec.h"

std::wstring WideFromAnsi(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

std::string AnsiFromWide(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<unsigned long>(c) < 256 ? static_cast<char>(c) : '?');
    return out;
}

bool IsAnsiLeadByte(unsigned char)
{
    return false;
}
