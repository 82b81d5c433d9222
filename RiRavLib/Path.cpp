/*
 * Helpers for narrow ANSI paths that step through text one character at a time: NextCharacter
 * treats a lead byte (per IsAnsiLeadByte) and the byte after it as one character. As a result, a
 * trail byte is never taken for a separator and never case-folded. LastPathComponent and
 * SplitAtLastComponent run their own byte loop, which skips the trail byte in the same way. The
 * functions share no state and can be called in any order.
 */
#include "Path.h"

#include "TextCodec.h"

#include <vector>

namespace {

// The index of the character after the one at i.
size_t NextCharacter(const std::string& text, size_t i)
{
    // A lead byte that is the last byte of the text counts as a one-byte character, so the result
    // never passes text.size(): a lead byte at index 4 of a 5-byte text gives 5, not 6.
    return IsAnsiLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? i + 2 : i + 1;
}

// Where the last character begins; text is not empty.
size_t LastCharacter(const std::string& text)
{
    size_t last = 0;
    // last ends on the start of the final character: for 'a' followed by a lead and a trail byte
    // the starts are 0 and 1, so the result is 1.
    for (size_t i = 0; i < text.size(); i = NextCharacter(text, i))
        last = i;
    return last;
}

char FoldAscii(char c)
{
    // Only a-z are folded; bytes of 0x80 and above pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsFullPath(const std::string& path)
{
    // The size check inside letter also guarantees that path[1] and path[2] exist for the test
    // below.
    const bool letter = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (letter && path[1] == ':' && path[2] == '\\')
        return true;
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

bool EndsWithBackslash(const std::string& text)
{
    // A final 0x5C byte is not enough: it must also start its own character. When it is the trail
    // byte of a double-byte character, LastCharacter points one byte earlier and the test fails.
    return !text.empty() && LastCharacter(text) == text.size() - 1 && text.back() == '\\';
}

bool HasPathSeparator(const std::string& text)
{
    for (size_t i = 0; i < text.size(); i = NextCharacter(text, i)) {
        if (text[i] == '\\' || text[i] == '/')
            return true;
    }
    return false;
}

std::vector<std::string> PathComponents(const std::string& path)
{
    // Starting with one empty component makes an empty path give a single empty string and a
    // leading separator give a leading empty entry: "\a" gives "" and "a".
    std::vector<std::string> components(1);
    for (size_t i = 0; i < path.size();) {
        const size_t next = NextCharacter(path, i);
        if (path[i] == '\\' || path[i] == '/')
            components.emplace_back();
        else
            components.back().append(path, i, next - i);
        i = next;
    }
    return components;
}

std::string WithoutTrailingBackslashes(const std::string& path)
{
    std::string result = path;
    // The loop stops at one character, so "\" survives, and at a drive root of three bytes:
    // "C:\dir\\" becomes "C:\dir", and "C:\\" becomes "C:\".
    while (result.size() > 1 && EndsWithBackslash(result) && !(result.size() == 3 && result[1] == ':'))
        result.pop_back();
    return result;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (name.empty())
        return dir;
    bool dirSlash = EndsWithBackslash(dir);
    // The first byte always starts a character, so a 0x5C here is a real backslash.
    bool nameSlash = name.front() == '\\';
    // Both sides have a backslash, so one is dropped: "C:\" and "\x" give "C:\x".
    if (dirSlash && nameSlash)
        return dir + name.substr(1);
    if (dirSlash || nameSlash)
        return dir + name;
    // Only backslashes count here; a slash at either end still gets a backslash added: "a/" and
    // "b" give "a/\b".
    return dir + "\\" + name;
}

std::string LastPathComponent(const std::string& path)
{
    // Walk forward so that the trail byte of a double-byte character is never
    // taken for a backslash.
    size_t end = path.size();
    // prevSlash is kept so that when the last backslash is trailing, the component before it can
    // still be cut out.
    size_t lastSlash = std::string::npos, prevSlash = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsAnsiLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\') {
            prevSlash = lastSlash;
            lastSlash = i;
        }
    }
    // Only one trailing backslash is skipped: "a\b\" gives "b", while "a\b\\" gives "" (the last
    // backslash is at 4, start becomes 4 and end 4).
    if (lastSlash != std::string::npos && lastSlash + 1 == path.size()) {
        end = lastSlash;
        lastSlash = prevSlash;
    }
    // With no backslash the whole path is the component; "\" alone gives "".
    size_t start = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    return path.substr(start, end - start);
}

PathSplit SplitAtLastComponent(const std::string& path)
{
    // The trail byte of a double-byte character may be 0x5C and is no
    // separator.
    std::vector<size_t> slashes;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsAnsiLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\')
            slashes.push_back(i);
    }
    size_t end = path.size();
    // Every trailing backslash is dropped: for "a\b\\" end becomes 3 and only the backslash at 1
    // remains.
    while (!slashes.empty() && slashes.back() + 1 == end) {
        end = slashes.back();
        slashes.pop_back();
    }
    if (slashes.empty())
        return PathSplit{std::string(), path.substr(0, end), false};
    // "C:\dir\file" gives head "C:\dir" and last "file"; "C:\file" gives head "C:", without its
    // backslash.
    return PathSplit{path.substr(0, slashes.back()), path.substr(slashes.back() + 1, end - slashes.back() - 1), true};
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    size_t i = 0;
    // The prefix length is walked in text's own characters; when the prefix would end on a lead
    // byte, i jumps past it. For a prefix of 3 where bytes 2 and 3 form one character, i goes 0,
    // 1, 2, 4, so the test below fails.
    while (i < prefix.size())
        i = NextCharacter(text, i);
    return i == prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size();) {
        const size_t next = NextCharacter(a, i);
        // Character boundaries are taken from a alone; both bytes of a double-byte character must
        // match exactly, without folding.
        if (next == i + 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
        i = next;
    }
    return true;
}
