/*
 * Splits a command line into tokens, then sorts each token into the positional list or the option
 * table, which is a deque of entries indexed by a name-ordered set. The constructors copy the
 * text, optionally zero the caller's buffer, and call parse. parse finds where each token starts
 * and ends, and addToken removes its quoting and escapes. The lookup methods mark entries used so
 * that rejectLeftovers can report the rest. Under WipeText, every stored copy of the text is
 * zeroed on destruction or on a failed parse.
 */
#include "context/CmdLine.h"

#include "RiRavLib/SystemPath.h"
#include "RiRavLib/TextCodec.h"

#include <cstring>
#include <cwchar>
#include <optional>
#include <stdexcept>

namespace {

template <class Char>
void WipeChars(Char* p, size_t n)
{
    // Writes go through a volatile pointer, so the compiler cannot drop stores to memory that is
    // about to be freed.
    volatile Char* v = p;
    for (size_t i = 0; i < n; ++i)
        v[i] = 0;
}

// Zeroes a temporary copy on every way out of the scope, exceptions included.
class WipeOnExit {
public:
    explicit WipeOnExit(std::wstring& text) : m_text(text) {}
    ~WipeOnExit() { WipeString(m_text); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::wstring& m_text;
};

wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool IsBlank(wchar_t c)
{
    return c == L'\r' || c == L'\n' || c == L'\t' || c == L' ';
}

}  // namespace

void WipeString(std::wstring& text)
{
    if (!text.empty())
        WipeChars(&text[0], text.size());
}

void WipeString(std::string& text)
{
    if (!text.empty())
        WipeChars(&text[0], text.size());
}

int CmdLine::NameOrder::compare(const std::wstring& a, const std::wstring& b) const
{
    // Only the shared prefix is compared unit by unit; if it matches, the shorter name comes
    // first, so "ab" sorts before "abc".
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compare as unsigned 16-bit units, so the order is the same on the
        // host (32-bit wchar_t) and on Windows.
        unsigned x = static_cast<unsigned>(caseSensitive ? a[i] : FoldAscii(a[i]));
        unsigned y = static_cast<unsigned>(caseSensitive ? b[i] : FoldAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool CmdLine::NameOrder::operator()(size_t a, size_t b) const
{
    return compare((*entries)[a].name, (*entries)[b].name) < 0;
}

bool CmdLine::NameOrder::operator()(size_t a, const std::wstring& b) const
{
    return compare((*entries)[a].name, b) < 0;
}

bool CmdLine::NameOrder::operator()(const std::wstring& a, size_t b) const
{
    return compare(a, (*entries)[b].name) < 0;
}

// m_optionIndex is declared after m_entries, so the deque the comparator points to already exists.
CmdLine::CmdLine(wchar_t* text, unsigned flags)
    : m_flags(flags), m_text(text ? text : L""), m_optionIndex(NameOrder{&m_entries, (flags & CaseSensitiveNames) != 0})
{
    // m_text already holds its own copy, so the caller's buffer can be zeroed before parsing.
    if (text && (flags & WipeText))
        WipeChars(text, std::wcslen(text));
    parse();
}

CmdLine::CmdLine(char* ansiText, unsigned flags)
    : m_flags(flags), m_ansiText(ansiText ? ansiText : ""),
      m_optionIndex(NameOrder{&m_entries, (flags & CaseSensitiveNames) != 0})
{
    // m_ansiText is copied in the initializer list before the buffer is zeroed; only then is the
    // wide text made from it.
    if (ansiText && (flags & WipeText))
        WipeChars(ansiText, std::strlen(ansiText));
    m_text = WideFromAnsi(m_ansiText);
    parse();
}

CmdLine::CmdLine(const std::wstring& text, unsigned flags)
    : m_flags(flags), m_text(text), m_optionIndex(NameOrder{&m_entries, (flags & CaseSensitiveNames) != 0})
{
    parse();
}

CmdLine::CmdLine(const std::string& ansiText, unsigned flags)
    : m_flags(flags), m_text(WideFromAnsi(ansiText)), m_ansiText(ansiText),
      m_optionIndex(NameOrder{&m_entries, (flags & CaseSensitiveNames) != 0})
{
    parse();
}

CmdLine::~CmdLine()
{
    if (m_flags & WipeText)
        wipeStored();
}

void CmdLine::wipeStored()
{
    // The index is emptied first, so no set is left ordered by names that are about to be zeroed.
    m_optionIndex.clear();
    for (OptionEntry& e : m_entries) {
        WipeString(e.name);
        WipeString(e.value);
    }
    for (Occurrence& o : m_occurrences) {
        WipeString(o.name);
        WipeString(o.value);
    }
    WipeString(m_text);
    WipeString(m_ansiText);
}

void CmdLine::parse()
{
    // A throw from inside a constructor skips the destructor, so the catch below does the wiping
    // that the destructor would have done.
    try {
        // Positions were 16-bit from the start; Windows itself stops at
        // 32,767, so anything longer is not a command line we were given.
        if (m_text.size() > MaxLength)
            throw Err(std::wstring(L"The command line is too long (more than 65535 characters)."));
        // When only wide text was given, the ANSI form is derived here so that ansiText() always
        // has a value.
        if (m_ansiText.empty() && !m_text.empty())
            m_ansiText = AnsiFromWide(m_text);

        const std::wstring& t = m_text;
        const size_t n = t.size();
        size_t pos = 0, start = 0;
        bool inQuotes = false;
        // Each pass either ends the text, ends a token at a blank outside quotes, or steps over
        // one quote. Quote characters stay in the token range; addToken strips them.
        for (;;) {
            size_t i = pos;
            // Inside quotes, blanks do not end the token.
            while (i < n && t[i] != L'"' && (inQuotes || !IsBlank(t[i])))
                ++i;
            if (i >= n) {
                if (start < n)
                    addToken(start, n);
                break;
            }
            if (t[i] != L'"') {
                if (start != i)
                    addToken(start, i);
                // Several blanks in a row give empty ranges, and those are skipped by the start !=
                // i test.
                start = pos = i + 1;
                continue;
            }
            // A quote preceded by an odd number of backslashes (within the
            // token) is escaped and does not change the quoting state.
            bool escaped = false;
            // Example: for a\"b, further is 0, so the quote is escaped; for a\\"b, further is 1,
            // so the quote toggles quoting.
            if (i != start && (m_flags & BackslashEscapes) && t[i - 1] == L'\\') {
                size_t further = 0;
                for (size_t j = i - 1; j > start && t[j - 1] == L'\\'; --j)
                    ++further;
                escaped = further % 2 == 0;
            }
            if (!escaped)
                inQuotes = !inQuotes;
            pos = i + 1;
        }
    } catch (...) {
        // Rethrows after wiping, so the caller still sees the original error.
        if (m_flags & WipeText)
            wipeStored();
        throw;
    }
}

void CmdLine::addToken(size_t start, size_t end)
{
    const bool backslashRule = (m_flags & BackslashEscapes) != 0;
    const bool doubledQuoteRule = (m_flags & DoubledQuoteEscapes) != 0;

    std::wstring token;
    WipeOnExit wipeToken(token);
    // Reserving the whole range up front means the token never grows into a new buffer that would
    // leave an unwiped copy behind.
    token.reserve(end - start);  // no reallocation: no unwiped copy left behind
    bool escapeArmed = false, quoteArmed = false;
    for (size_t k = start; k < end; ++k) {
        wchar_t c = m_text[k];
        if (c == L'\\') {
            if (escapeArmed) {
                escapeArmed = false;
            } else {
                token.push_back(c);
                quoteArmed = false;
                escapeArmed = backslashRule;
            }
        } else if (c == L'"') {
            if (quoteArmed) {
                token.push_back(L'"');
                quoteArmed = false;
            } else if (escapeArmed) {
                // escapeArmed is set only right after a backslash was pushed, so back() is that
                // backslash, and it becomes the quote.
                token.back() = L'"';
                escapeArmed = false;
            } else {
                // An unescaped quote only delimits and is dropped; with DoubledQuoteEscapes, the
                // next quote is kept. Example: "a""b" gives a"b.
                quoteArmed = doubledQuoteRule;
            }
        } else {
            escapeArmed = quoteArmed = false;
            token.push_back(c);
        }
    }
    // A token made only of quotes, such as "", adds nothing: no occurrence, no entry.
    if (token.empty())
        return;

    // A lone "-" or "/" is one character long, so it stays positional.
    bool isOption = token.size() > 1 && (token[0] == L'-' || (token[0] == L'/' && (m_flags & SlashOptions)));
    m_occurrences.emplace_back();
    Occurrence& occurrence = m_occurrences.back();
    occurrence.isOption = isOption;
    if (!isOption) {
        occurrence.name.assign(token);
        m_entries.emplace_back();
        m_entries.back().name.assign(token);
        m_positional.push_back(m_entries.size() - 1);
        return;
    }

    // The search starts at 1, so in -a=b=c the name is a and the value is b=c; with no "=", the
    // whole rest is the name.
    size_t eq = token.find(L'=', 1);
    std::wstring name = token.substr(1, eq == std::wstring::npos ? std::wstring::npos : eq - 1);
    WipeOnExit wipeName(name);
    occurrence.name.assign(name);
    occurrence.hasValue = eq != std::wstring::npos;
    if (occurrence.hasValue)
        occurrence.value.assign(token, eq + 1, std::wstring::npos);
    auto found = m_optionIndex.find(name);
    OptionEntry* entry;
    if (found != m_optionIndex.end()) {
        // A repeated option reuses its entry, so the index keeps one name. The old value is zeroed
        // before it is replaced, and the entry's used mark is left as it was.
        entry = &m_entries[*found];
        WipeString(entry->value);
        entry->value.clear();
    } else {
        m_entries.emplace_back();
        entry = &m_entries.back();
        entry->name.assign(name);
        m_optionIndex.insert(m_entries.size() - 1);
    }
    entry->hasValue = eq != std::wstring::npos;
    if (entry->hasValue)
        entry->value.assign(token, eq + 1, std::wstring::npos);
}

CmdLine::OptionEntry* CmdLine::findOption(const std::string& name)
{
    std::wstring wideName = WideFromAnsi(name);
    // The wide copy of the name is zeroed when this call returns.
    WipeOnExit wipeName(wideName);
    return findOption(wideName);
}

CmdLine::OptionEntry* CmdLine::findOption(const std::wstring& name)
{
    auto found = m_optionIndex.find(name);
    return found == m_optionIndex.end() ? nullptr : &m_entries[*found];
}

namespace {

// An option that was given a value does not count as a flag, and is not marked used.
bool TakeFlag(CmdLine::OptionEntry* entry, bool markUsed)
{
    if (!entry || entry->hasValue)
        return false;
    if (markUsed)
        entry->used = true;
    return true;
}

const std::wstring* TakeValue(CmdLine::OptionEntry* entry, bool markUsed)
{
    if (!entry || !entry->hasValue)
        return nullptr;
    if (markUsed)
        entry->used = true;
    return &entry->value;
}

bool TakeValue(CmdLine::OptionEntry* entry, std::string& value, bool markUsed)
{
    const std::wstring* taken = TakeValue(entry, markUsed);
    if (taken)
        value = AnsiFromWide(*taken);
    return taken != nullptr;
}

}  // namespace

bool CmdLine::hasFlag(const std::string& name, bool markUsed)
{
    return TakeFlag(findOption(name), markUsed);
}

bool CmdLine::hasFlag(const std::wstring& name, bool markUsed)
{
    return TakeFlag(findOption(name), markUsed);
}

bool CmdLine::getValue(const std::string& name, std::string& value, bool markUsed)
{
    return TakeValue(findOption(name), value, markUsed);
}

bool CmdLine::getValue(const std::wstring& name, std::string& value, bool markUsed)
{
    return TakeValue(findOption(name), value, markUsed);
}

bool CmdLine::getExactValue(const std::string& name, std::string& value, bool markUsed, const std::string& remedy)
{
    const std::wstring* taken = TakeValue(findOption(name), markUsed);
    if (!taken)
        return false;
    std::optional<std::string> exact = ExactAnsiFromWide(*taken);
    if (!exact)
        throw Err("Invalid '-" + name + "' parameter: " + LacksCharactersText(*taken) + "; " + remedy + ".");
    value = *exact;
    return true;
}

bool CmdLine::getWideValue(const std::string& name, std::wstring& value, bool markUsed)
{
    const std::wstring* taken = TakeValue(findOption(name), markUsed);
    if (!taken)
        return false;
    value = *taken;
    return true;
}

bool CmdLine::firstOption(std::string& name, bool& hasValue, std::string& value, bool markUsed)
{
    if (m_optionIndex.empty())
        return false;
    // The set is ordered by name, so begin() is the alphabetically first option, for example a
    // when -b and -a were given.
    OptionEntry& entry = m_entries[*m_optionIndex.begin()];
    name = AnsiFromWide(entry.name);
    hasValue = entry.hasValue;
    value = entry.hasValue ? AnsiFromWide(entry.value) : std::string();
    if (markUsed)
        entry.used = true;
    return true;
}

std::string CmdLine::positional(size_t index, bool markUsed)
{
    // at() throws std::out_of_range when the index is past the end, instead of reading outside the
    // vector.
    OptionEntry& entry = m_entries[m_positional.at(index)];
    if (markUsed)
        entry.used = true;
    return AnsiFromWide(entry.name);
}

void CmdLine::rejectLeftovers(bool includeProgramName) const
{
    std::wstring message;
    auto add = [&message](const std::wstring& line) {
        if (!message.empty())
            message += L'\n';
        message += line;
    };
    // Index 0 is the program name, the first token, so it is skipped unless asked for.
    for (size_t k = includeProgramName ? 0 : 1; k < m_positional.size(); ++k) {
        const OptionEntry& e = m_entries[m_positional[k]];
        if (!e.used)
            add(L"Invalid command option: " + e.name + L".");
    }
    // Iterating the set lists unused options in name order, not in command-line order.
    for (size_t index : m_optionIndex) {
        const OptionEntry& e = m_entries[index];
        if (e.used)
            continue;
        std::wstring line = L"Invalid command parameter: -" + e.name;
        if (e.hasValue)
            line += L"=" + e.value;
        add(line + L".");
    }
    // Every unused item is collected first, so one Err names all of them.
    if (!message.empty())
        throw Err(message);
}

std::string QuotedOptionToken(const std::string& name, const std::string& value)
{
    std::string token = "\"-" + name + "=";
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The second byte of a double-byte character is no backslash, even
        // where it has a backslash's value.
        if (IsAnsiLeadByte(static_cast<unsigned char>(c)) && i + 1 < value.size()) {
            token.append(value, i++, 2);
            continue;
        }
        if (c == '\\' || c == '"')
            token.push_back('\\');
        token.push_back(c);
    }
    return token + "\"";
}
