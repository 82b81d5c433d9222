// Randomized robustness of the command-line tokenizer. Built with the address
// and undefined-behaviour sanitizers on the host: any out-of-bounds access in
// the tokenizer fails the run even when the invariants hold.
#include "context/CmdLine.h"

#include "RiRavLib/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const wchar_t kAlphabet[] = L"aZ09-/=\\\" \t\r\n.:\u00e9\u00c9\u4e2d";
const size_t kAlphabetSize = sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1;
const unsigned kFlagChoices[] = {0, 1, 2, 3, 4, 5, 6, 7, 7 | 256, 7 | 4096, 1 | 256};

std::wstring RandomText(std::mt19937& rng, size_t maxLength, const std::wstring& alphabet)
{
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::wstring text;
    for (size_t n = length(rng); n > 0; --n)
        text.push_back(alphabet[pick(rng)]);
    return text;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Quotes one token so that the tokenizer gives it back unchanged under the
// flags. With flag 1: inside quotes, every backslash doubled and every quote
// escaped. With flag 2 alone: quotes doubled, and the whole token quoted when
// it holds blanks (any run of 2k+1 quotes gives k literal ones, so a token
// made of quotes only must stay unquoted).
std::wstring Quote(const std::wstring& token, unsigned flags)
{
    std::wstring out;
    if (flags & CmdLine::BackslashEscapes) {
        for (wchar_t c : token) {
            if (c == L'\\')
                out += L"\\\\";
            else if (c == L'"')
                out += L"\\\"";
            else
                out += c;
        }
        return L"\"" + out + L"\"";
    }
    bool blanks = false;
    for (wchar_t c : token) {
        blanks = blanks || IsBlank(c);
        out += c;
        if (c == L'"')
            out += c;
    }
    return blanks ? L"\"" + out + L"\"" : out;
}

std::wstring FoldAscii(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

// Raw random text: nothing may crash, and what comes out must be well formed.
TEST(CmdLineFuzz, RandomTextGivesWellFormedEntries)
{
    std::mt19937 rng(20261212);
    const std::wstring alphabet(kAlphabet, kAlphabetSize);
    for (int round = 0; round < 20000; ++round) {
        const unsigned flags = kFlagChoices[rng() % (sizeof(kFlagChoices) / sizeof(kFlagChoices[0]))];
        const std::wstring text = RandomText(rng, 60, alphabet);
        CmdLine line(text, flags);

        for (size_t i = 0; i < line.positionalCount(); ++i) {
            std::string p = line.positional(i, true);
            ASSERT_FALSE(p.empty()) << round;
            if (p.size() > 1) {
                ASSERT_NE(p[0], '-') << round;
                if (flags & CmdLine::SlashOptions)
                    ASSERT_NE(p[0], '/') << round;
            }
        }
        // With every positional consumed only options can be left over, and
        // consuming the first of a single option leaves nothing.
        if (line.optionCount() == 0) {
            ASSERT_NO_THROW(line.rejectLeftovers(true)) << round;
            continue;
        }
        try {
            line.rejectLeftovers(true);
            FAIL() << "options not reported, round " << round;
        } catch (const CmdLine::Err& e) {
            ASSERT_EQ(std::string(e.what()).rfind("Invalid command parameter: -", 0), 0u) << round;
        }
        std::string name, value;
        bool hasValue = false;
        ASSERT_TRUE(line.firstOption(name, hasValue, value, true));
        if (line.optionCount() == 1)
            ASSERT_NO_THROW(line.rejectLeftovers(true)) << round;
    }
}

// Random tokens quoted for the flags come back as they were, options are
// found by name with the last value winning, and the leftover report names
// exactly the entries that were not consumed.
TEST(CmdLineFuzz, QuotedTokensRoundTripAndLeftoversAreExact)
{
    std::mt19937 rng(4096);
    const unsigned flagsWithQuotes[] = {1, 2, 3, 7, 7 | 256, 3 | 4096};
    const std::wstring nameAlphabet = L"abAB-_\u00e9";
    for (int round = 0; round < 5000; ++round) {
        const unsigned flags = flagsWithQuotes[rng() % (sizeof(flagsWithQuotes) / sizeof(flagsWithQuotes[0]))];
        const bool caseSensitive = (flags & CmdLine::CaseSensitiveNames) != 0;
        std::wstring alphabet(kAlphabet, kAlphabetSize);

        struct ModelOption {
            std::wstring name;
            bool hasValue;
            std::wstring value;
            bool used = false;
        };
        std::vector<std::wstring> positionals;
        std::map<std::wstring, ModelOption> options;  // by folded name
        std::wstring text;
        const int tokens = static_cast<int>(rng() % 8);
        for (int t = 0; t < tokens; ++t) {
            std::wstring token;
            if (rng() % 2) {
                // A positional: not empty, and not shaped like an option.
                do
                    token = RandomText(rng, 12, alphabet);
                while (token.empty() || token[0] == L'-' || token[0] == L'/');
                positionals.push_back(token);
            } else {
                std::wstring name;
                while (name.empty())
                    name = RandomText(rng, 6, nameAlphabet);
                bool hasValue = rng() % 2 != 0;
                std::wstring value = hasValue ? RandomText(rng, 12, alphabet) : std::wstring();
                token = L"-" + name + (hasValue ? L"=" + value : L"");
                std::wstring key = caseSensitive ? name : FoldAscii(name);
                auto it = options.find(key);
                if (it == options.end())
                    options.emplace(key, ModelOption{name, hasValue, value});
                else
                    it->second.hasValue = hasValue, it->second.value = value;
            }
            text += Quote(token, flags) + L" ";
        }

        CmdLine line(text, flags);
        ASSERT_EQ(line.positionalCount(), positionals.size()) << round;
        for (size_t i = 0; i < positionals.size(); ++i)
            ASSERT_EQ(line.positional(i, false), AnsiFromWide(positionals[i])) << round;
        ASSERT_EQ(line.optionCount(), options.size()) << round;

        // Consume a random half of everything, then check the report.
        std::vector<bool> positionalUsed(positionals.size());
        for (size_t i = 0; i < positionals.size(); ++i)
            if ((positionalUsed[i] = rng() % 2 != 0))
                line.positional(i, true);
        for (auto& entry : options) {
            ModelOption& o = entry.second;
            std::string value;
            ASSERT_EQ(line.hasFlag(o.name, false), !o.hasValue) << round;
            ASSERT_EQ(line.getValue(o.name, value, false), o.hasValue) << round;
            if (o.hasValue)
                ASSERT_EQ(value, AnsiFromWide(o.value)) << round;
            if (rng() % 2) {
                o.used = true;
                if (o.hasValue)
                    line.getValue(o.name, value, true);
                else
                    line.hasFlag(o.name, true);
            }
        }

        // The model's map orders by folded name; the parser by the same
        // comparison, so the report order must agree.
        std::wstring expected;
        auto add = [&expected](const std::wstring& l) {
            expected += (expected.empty() ? L"" : L"\n") + l;
        };
        for (size_t i = 0; i < positionals.size(); ++i)
            if (!positionalUsed[i])
                add(L"Invalid command option: " + positionals[i] + L".");
        for (const auto& entry : options) {
            const ModelOption& o = entry.second;
            if (!o.used)
                add(L"Invalid command parameter: -" + o.name + (o.hasValue ? L"=" + o.value : L"") + L".");
        }
        if (expected.empty()) {
            ASSERT_NO_THROW(line.rejectLeftovers(true)) << round;
        } else {
            try {
                line.rejectLeftovers(true);
                FAIL() << "nothing reported, round " << round;
            } catch (const CmdLine::Err& e) {
                ASSERT_EQ(std::string(e.what()), AnsiFromWide(expected)) << round;
            }
        }
    }
}

}  // namespace
