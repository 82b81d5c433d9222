// The command-line tokenizer under every combination of its flags. The first
// two bytes choose the flags and the constructor, the rest is the text: pairs
// of bytes as UTF-16 units, or single bytes as ANSI text.
#include "context/CmdLine.h"
#include "RiRavLib/TextCodec.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Tokens(const CmdLine& line)
{
    std::vector<std::wstring> tokens;
    for (const CmdLine::Occurrence& o : line.occurrences())
        tokens.push_back((o.isOption ? L"-" : L"") + o.name + (o.hasValue ? L"=" + o.value : L""));
    return tokens;
}

void Check(CmdLine& line, unsigned flags, size_t textLength)
{
    // No token is longer than the text; a positional never looks like an
    // option.
    size_t options = 0;
    for (const CmdLine::Occurrence& o : line.occurrences()) {
        FUZZ_CHECK(!o.name.empty() || o.isOption);
        FUZZ_CHECK(o.name.size() + o.value.size() <= textLength);
        if (o.isOption) {
            ++options;
        } else {
            FUZZ_CHECK(o.name.size() == 1 || (o.name[0] != L'-' && !(o.name[0] == L'/' && (flags & CmdLine::SlashOptions))));
        }
    }
    FUZZ_CHECK(line.occurrences().size() == options + line.positionalCount());
    FUZZ_CHECK(line.optionCount() <= options);

    // Every option is found by its name with its last value, and once each
    // has been taken nothing but the unused positionals is left over.
    for (auto it = line.occurrences().rbegin(); it != line.occurrences().rend(); ++it) {
        if (!it->isOption)
            continue;
        std::string value;
        const bool flag = line.hasFlag(it->name, false);
        const bool valued = line.getValue(it->name, value, false);
        FUZZ_CHECK(flag != valued);
    }
    bool leftover = false;
    try {
        line.rejectLeftovers(true);
    } catch (const CmdLine::Err&) {
        leftover = true;
    }
    FUZZ_CHECK(leftover == (line.occurrences().size() != 0));

    for (const CmdLine::Occurrence& o : line.occurrences()) {
        if (!o.isOption)
            continue;
        std::string value;
        if (!line.hasFlag(o.name, true))
            FUZZ_CHECK(line.getValue(o.name, value, true));
    }
    for (size_t i = 0; i < line.positionalCount(); ++i)
        FUZZ_CHECK(!line.positional(i, true).empty());
    line.rejectLeftovers(true);  // must not throw: everything is used
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned flags = (data[0] & 7) | ((data[0] & 8) ? CmdLine::CaseSensitiveNames : 0) |
                           ((data[0] & 16) ? CmdLine::WipeText : 0);
    const unsigned form = data[1] % 4;
    data += 2;
    size -= 2;

    try {
        if (form == 0 || form == 1) {
            std::wstring text;
            for (size_t i = 0; i + 1 < size; i += 2)
                text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
            if (form == 0) {
                CmdLine line(text, flags);
                Check(line, flags, text.size());
            } else {
                // The installer's own form: a writable, terminated buffer.
                std::vector<wchar_t> buffer(text.begin(), text.end());
                buffer.push_back(0);
                const size_t length = std::wstring(buffer.data()).size();
                const std::wstring terminated(buffer.data());
                CmdLine line(buffer.data(), flags);
                if (flags & CmdLine::WipeText)
                    for (size_t i = 0; i < length; ++i)
                        FUZZ_CHECK(buffer[i] == 0);
                // Every constructor ends in the same parse.
                CmdLine same(terminated, flags);
                FUZZ_CHECK(Tokens(line) == Tokens(same));
                Check(line, flags, length);
            }
        } else {
            std::string text(reinterpret_cast<const char*>(data), size);
            if (form == 2) {
                CmdLine line(text, flags);
                Check(line, flags, WideFromAnsi(text).size());
                // Any text passed on as an option's value to a program that
                // parses as the installer does comes back as it was.
                CmdLine passed("prog " + QuotedOptionToken("v", text), CmdLine::BackslashEscapes |
                                                                          CmdLine::DoubledQuoteEscapes |
                                                                          CmdLine::SlashOptions);
                std::string back;
                FUZZ_CHECK(passed.getValue("v", back, false) && back == text);
            } else {
                std::vector<char> buffer(text.begin(), text.end());
                buffer.push_back(0);
                const size_t length = std::string(buffer.data()).size();
                const size_t wideLength = WideFromAnsi(std::string(buffer.data())).size();
                const std::string terminated(buffer.data());
                CmdLine line(buffer.data(), flags);
                if (flags & CmdLine::WipeText)
                    for (size_t i = 0; i < length; ++i)
                        FUZZ_CHECK(buffer[i] == 0);
                CmdLine same(WideFromAnsi(terminated), flags);
                FUZZ_CHECK(Tokens(line) == Tokens(same));
                FUZZ_CHECK(line.ansiText() == terminated);
                Check(line, flags, wideLength);
            }
        }
    } catch (const CmdLine::Err& e) {
        // Only the length limit is an error of the tokenizer itself.
        FUZZ_CHECK(std::string(e.what()).find("too long") != std::string::npos);
    }
    return 0;
}
