#include "TextCodec.h"

#include <windows.h>

namespace {

// lostCharacter, when given, learns whether the code page lacked a
// character. UTF-8 and UTF-7 take neither the flag nor that question (and
// spell everything but a broken surrogate, which the round trip catches).
std::string ToAnsi(const std::wstring& text, bool* lostCharacter)
{
    const UINT codePage = GetACP();
    const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
    const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* askDefault = unicode || !lostCharacter ? nullptr : &usedDefault;
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, askDefault);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, &out[0], n, nullptr, askDefault);
    if (lostCharacter)
        *lostCharacter = n <= 0 || usedDefault;
    return out;
}

}  // namespace

std::wstring WideFromAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string AnsiFromWide(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    return ToAnsi(text, nullptr);
}

std::optional<std::string> ExactAnsiFromWide(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    bool lost = false;
    std::string out = ToAnsi(text, &lost);
    // The way back settles what the default-character report may miss.
    if (lost || WideFromAnsi(out) != text)
        return std::nullopt;
    return out;
}

unsigned AnsiCodePage()
{
    return GetACP();
}

bool IsAnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}
