// Path helpers shared by every part of the installer (narrow ANSI paths).
//
// In the double-byte ANSI code pages of East Asian systems (932, 936, 949,
// 950) the second byte of a character can be 0x5C, the backslash, or an
// ASCII letter. Every helper here walks the text character by character, so
// such a byte is never taken for a separator and never folded as a letter;
// code elsewhere looks for separators and compares names through them, never
// byte by byte.
#pragma once

#include <string>
#include <vector>

// dir + "\" + name with exactly one backslash between them; none is added
// when either part is empty.
std::string JoinPath(const std::string& dir, const std::string& name);

// A path that names its place without the current directory or drive: a
// drive letter, a colon and a backslash ("C:\\x"), or two backslashes (a
// network share, "\\\\?\\" forms). Anything else, an empty text included,
// would be taken relative to where the program happens to run.
bool IsFullPath(const std::string& path);

// The text ends in a backslash that is a character of its own.
bool EndsWithBackslash(const std::string& text);

// The text holds a backslash or a slash that is a character of its own.
bool HasPathSeparator(const std::string& text);

// The texts between the backslashes and slashes of a path, empty ones
// included: "a\\b/" gives "a", "b" and "".
std::vector<std::string> PathComponents(const std::string& path);

// The path without its trailing backslashes, except one that follows a drive
// ("C:\") or stands alone.
std::string WithoutTrailingBackslashes(const std::string& path);

// The last component: the text after the last backslash, one trailing
// backslash ignored. Multi-byte characters are not taken for backslashes.
std::string LastPathComponent(const std::string& path);

// A path cut at the backslash before its last component, any number of
// trailing backslashes ignored: head is what stands before that backslash,
// last the component after it. Without such a backslash, separated is false,
// head is empty and last is the whole path. Multi-byte characters are not
// taken for backslashes.
struct PathSplit {
    std::string head;
    std::string last;
    bool separated = false;
};
PathSplit SplitAtLastComponent(const std::string& path);

// Equal with ASCII letters in either case; double-byte characters (and
// every other byte) must match exactly.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

// text begins with prefix, ASCII letters in any case, and the prefix does not
// end inside a double-byte character of text.
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix);
