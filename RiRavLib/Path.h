// Path helpers shared by every part of the installer (narrow ANSI paths).
#pragma once

#include <string>

// dir + "\" + name with exactly one backslash between them; none is added
// when either part is empty.
std::string JoinPath(const std::string& dir, const std::string& name);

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

// Upper-cases ASCII letters only; for case-insensitive comparisons of names.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

// text begins with prefix, ASCII letters in any case.
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix);
