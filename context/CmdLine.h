// A Windows command line split into positional arguments and named options.
// The program asks for the options and arguments it understands, marking
// them used; rejectLeftovers then reports everything nobody asked for, so
// that a mistyped option is an error instead of being silently ignored.
//
// Tokens follow the command-line quoting rules chosen by the flags; options
// start with "-" (or "/" with SlashOptions) and may carry a value after "=".
// A later occurrence of an option replaces the earlier one.
#pragma once

#include "RiRavLib/Exceptions.h"

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <vector>

class CmdLine {
public:
    enum Flags : unsigned {
        // A backslash escapes a quote, and a pair of backslashes stands for one.
        BackslashEscapes = 1,
        // A doubled quote inside a token is a literal quote.
        DoubledQuoteEscapes = 2,
        // "/" starts an option as well as "-".
        SlashOptions = 4,
        // Option names compare case-sensitively (default: ASCII letters fold).
        CaseSensitiveNames = 256,
        // The caller's text is zeroed right after parsing and every stored
        // copy when the parser goes away: the command line may carry secrets.
        WipeText = 4096,
    };

    // Token positions are 16-bit; a longer command line is refused with Err.
    static constexpr size_t MaxLength = 65535;

    class Err : public TException {
    public:
        using TException::TException;
    };

    struct OptionEntry {
        bool used = false;
        std::wstring name;  // the option name, or the whole positional token
        bool hasValue = false;
        std::wstring value;
    };

    // One token as it stood on the command line. Unlike the options, which
    // keep the last value of a repeated name, every occurrence is here.
    struct Occurrence {
        bool isOption = false;
        std::wstring name;  // as in OptionEntry
        bool hasValue = false;
        std::wstring value;
    };

    // The forms taking a writable buffer zero it after parsing under WipeText
    // (the installer passes GetCommandLineW() itself). Narrow text is in the
    // ANSI code page.
    CmdLine(wchar_t* text, unsigned flags);
    CmdLine(char* ansiText, unsigned flags);
    CmdLine(const std::wstring& text, unsigned flags);
    CmdLine(const std::string& ansiText, unsigned flags);
    ~CmdLine();

    CmdLine(const CmdLine&) = delete;
    CmdLine& operator=(const CmdLine&) = delete;

    // True when the option is present without a value. An option given with
    // a value is no flag: false, and nothing is marked.
    bool hasFlag(const std::string& name, bool markUsed);
    bool hasFlag(const std::wstring& name, bool markUsed);
    // True when the option is present with a value (possibly empty); the
    // value comes back in the ANSI code page. An option without a value:
    // false, and nothing is marked.
    bool getValue(const std::string& name, std::string& value, bool markUsed);
    bool getValue(const std::wstring& name, std::string& value, bool markUsed);
    // As getValue, for a value that must reach the system as it was typed (a
    // path, a site name): throws Err "Invalid '-<name>' parameter: <value>
    // holds characters that the ANSI code page ... lacks; <remedy>." when
    // the code page cannot spell it, instead of handing on '?'s.
    bool getExactValue(const std::string& name, std::string& value, bool markUsed, const std::string& remedy);
    // The same, with the value as given: for a value that is handed to the
    // system whole (a file name) and may hold characters the ANSI code page
    // lacks.
    bool getWideValue(const std::string& name, std::wstring& value, bool markUsed);
    // The first option in name order, if there is one.
    bool firstOption(std::string& name, bool& hasValue, std::string& value, bool markUsed);
    size_t optionCount() const { return m_optionIndex.size(); }

    // Positional arguments in command-line order; the program name is the first.
    size_t positionalCount() const { return m_positional.size(); }
    std::string positional(size_t index, bool markUsed);

    // Throws Err naming every argument and option not marked used, one line
    // each: positional arguments in order (the program name only when asked),
    // then options in name order.
    void rejectLeftovers(bool includeProgramName) const;

    // Every token in command-line order, the program name included, for
    // readers of lists in which a name repeats.
    const std::deque<Occurrence>& occurrences() const { return m_occurrences; }

    // The command line as given, in the ANSI code page.
    const std::string& ansiText() const { return m_ansiText; }
    unsigned flags() const { return m_flags; }

private:
    // Orders entry indices by the names of their entries, so that every name
    // is stored (and wiped) once; lookups by name need no copy of an entry.
    struct NameOrder {
        using is_transparent = void;
        const std::deque<OptionEntry>* entries;
        bool caseSensitive;
        int compare(const std::wstring& a, const std::wstring& b) const;
        bool operator()(size_t a, size_t b) const;
        bool operator()(size_t a, const std::wstring& b) const;
        bool operator()(const std::wstring& a, size_t b) const;
    };

    void parse();
    void addToken(size_t start, size_t end);
    OptionEntry* findOption(const std::string& name);
    OptionEntry* findOption(const std::wstring& name);
    void wipeStored();

    unsigned m_flags;
    std::wstring m_text;
    std::string m_ansiText;
    // A deque never moves its elements, so growing it leaves no stray copy
    // of a short (in-place) name or value behind in freed memory.
    std::deque<OptionEntry> m_entries;
    std::vector<size_t> m_positional;
    std::deque<Occurrence> m_occurrences;
    std::set<size_t, NameOrder> m_optionIndex;
};

// The token "-name=value" in double quotes, which a parser with
// BackslashEscapes reads back as that option with exactly that value: every
// backslash doubled, every quote escaped. For the options a program passes on
// to one it starts.
std::string QuotedOptionToken(const std::string& name, const std::string& value);

// Overwrites the characters of the string with zeros in a way the compiler
// may not drop; the length is kept.
void WipeString(std::wstring& text);
void WipeString(std::string& text);
