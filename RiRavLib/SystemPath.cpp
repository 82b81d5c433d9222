/*
 * Turns a wide path into an ANSI string that names the same file. The whole path is kept when the
 * code page spells it exactly. Otherwise it goes component by component, and each component the
 * code page cannot spell becomes the short name the lookup gives for the path up to and including
 * it. LacksCharactersText and UnspellablePath build the message for a path with no such form.
 */
#include "RiRavLib/SystemPath.h"

#include "RiRavLib/NumberText.h"
#include "RiRavLib/TextCodec.h"

std::optional<std::string> SpellablePath(const std::wstring& path, const ShortNameLookup& shortName)
{
    if (std::optional<std::string> exact = ExactAnsiFromWide(path))
        return exact;
    std::string spelled;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of(L"\\/", start);
        // When end is npos the length passed stays npos, so the last component runs to the path's
        // end; e.g. "C:\a" gives "C:", then "a" from start 3.
        const std::wstring component = path.substr(start, end == std::wstring::npos ? end : end - start);
        std::optional<std::string> ansi = ExactAnsiFromWide(component);
        if (!ansi) {
            // A short name that the code page cannot spell either (short
            // names switched off give the long one back) is no way out.
            const std::optional<std::wstring> alias = shortName(path.substr(0, end));
            if (!alias || alias->empty() || alias->find_first_of(L"\\/") != std::wstring::npos)
                return std::nullopt;
            ansi = ExactAnsiFromWide(*alias);
            if (!ansi)
                return std::nullopt;
        }
        spelled += *ansi;
        if (end == std::wstring::npos)
            return spelled;
        // The separator found is copied as it stood, so '/' and '\\' keep their places in the
        // result.
        spelled += static_cast<char>(path[end]);
        start = end + 1;
    }
}

std::string LacksCharactersText(const std::wstring& text)
{
    return AnsiFromWide(text) + " holds characters that the ANSI code page of this system (" +
           DecimalText(AnsiCodePage()) + ") lacks";
}

UnspellablePath::UnspellablePath(const std::string& what, const std::wstring& path, const std::string& remedy)
    : InstallError(what + " " + LacksCharactersText(path) + ", and has no short name: " + remedy)
{
}
