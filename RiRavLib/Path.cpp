#include "Path.h"

#include "TextCodec.h"

#include <vector>

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (name.empty())
        return dir;
    bool dirSlash = dir.back() == '\\';
    bool nameSlash = name.front() == '\\';
    if (dirSlash && nameSlash)
        return dir + name.substr(1);
    if (dirSlash || nameSlash)
        return dir + name;
    return dir + "\\" + name;
}

std::string LastPathComponent(const std::string& path)
{
    // Walk forward so that the trail byte of a double-byte character is never
    // taken for a backslash.
    size_t end = path.size();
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
    if (lastSlash != std::string::npos && lastSlash + 1 == path.size()) {
        end = lastSlash;
        lastSlash = prevSlash;
    }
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
    while (!slashes.empty() && slashes.back() + 1 == end) {
        end = slashes.back();
        slashes.pop_back();
    }
    if (slashes.empty())
        return PathSplit{std::string(), path.substr(0, end), false};
    return PathSplit{path.substr(0, slashes.back()), path.substr(slashes.back() + 1, end - slashes.back() - 1), true};
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
