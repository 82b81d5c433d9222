/*
 * Splits the uninstaller's command line into the site name and the option text after it. The
 * program path is skipped first. A quoted site is taken as written. Otherwise the rest is cut into
 * blank-separated tokens (quotes keep blanks inside a token), trailing option tokens are peeled
 * off one at a time, and siteExists picks among the candidate names, longest first.
 */
#include "uninstaller/SiteArgument.h"

#include "RiRavLib/Path.h"

#include <utility>
#include <vector>

namespace {

// A token is an option only when its name is one of these, ignoring case; the name is the token
// without its leading dash or slash and without anything from the first '='.
const char* const kOptionNames[] = {"unat",        "log",          "result",     "done",
                                    "tempCopy",    "starterFile",  "starterWaits", "interrupted"};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The end of the token that starts at `at`: the next blank outside quotes.
size_t TokenEnd(const std::string& text, size_t at)
{
    bool quoted = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '"')
            quoted = !quoted;
        else if (!quoted && IsBlank(text[at]))
            break;
    }
    return at;
}

bool IsOptionToken(std::string token)
{
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
        token = token.substr(1, token.size() - 2);
    if (token.size() < 2 || (token[0] != '-' && token[0] != '/'))
        return false;
    const size_t equals = token.find('=');
    // For "-result=C:\r.txt", equals is 7, so the name is the 6 characters from index 1, "result";
    // without an '=', the name is the rest of the token.
    return IsUninstallerOptionName(token.substr(1, equals == std::string::npos ? std::string::npos : equals - 1));
}

std::string WithoutTrailingBlanks(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

}  // namespace

bool IsUninstallerOptionName(const std::string& name)
{
    for (const char* known : kOptionNames) {
        if (EqualsIgnoreCase(name, known))
            return true;
    }
    return false;
}

UninstallerArguments SplitUninstallerArguments(const std::string& commandLine,
                                               const std::function<bool(const std::string& site)>& siteExists)
{
    size_t at = 0;
    // A quoted program path ends at its closing quote; one never closed takes the whole line,
    // leaving no site.
    if (!commandLine.empty() && commandLine[0] == '"') {
        const size_t close = commandLine.find('"', 1);
        at = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        at = TokenEnd(commandLine, 0);
    }
    at = SkipBlanks(commandLine, at);
    const std::string rest = commandLine.substr(at);

    UninstallerArguments arguments;
    // An unclosed quote makes all that follows it the site, with no options.
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        if (close == std::string::npos) {
            arguments.site = rest.substr(1);
        } else {
            arguments.site = rest.substr(1, close - 1);
            arguments.options = rest.substr(SkipBlanks(rest, close + 1));
        }
        return arguments;
    }

    std::vector<std::pair<size_t, size_t>> tokens;
    for (size_t start = SkipBlanks(rest, 0); start < rest.size(); start = SkipBlanks(rest, start)) {
        const size_t end = TokenEnd(rest, start);
        tokens.emplace_back(start, end);
        start = end;
    }
    // The cuts in the order tried: before the first of the trailing options
    // taken off, none first.
    std::vector<size_t> cuts{rest.size()};
    // Walks back from the last token and stops at the first that is no option. For "My Site -unat
    // -result=" the names tried are "My Site -unat -result=", "My Site -unat" and "My Site", in
    // that order.
    for (size_t i = tokens.size(); i > 0; --i) {
        const auto& token = tokens[i - 1];
        if (!IsOptionToken(rest.substr(token.first, token.second - token.first)))
            break;
        cuts.push_back(token.first);
    }
    // When no candidate exists, the last cut (the shortest name) is kept; with no tokens the only
    // cut is 0, so the site is empty.
    size_t chosen = cuts.back();
    for (size_t cut : cuts) {
        if (siteExists(WithoutTrailingBlanks(rest.substr(0, cut)))) {
            chosen = cut;
            break;
        }
    }
    arguments.site = WithoutTrailingBlanks(rest.substr(0, chosen));
    arguments.options = rest.substr(chosen);
    return arguments;
}
