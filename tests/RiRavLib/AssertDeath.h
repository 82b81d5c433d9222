// Death-test patterns for the host's assertion handler, which names the
// source and prints the failed check's text on standard error.
#pragma once

#include <string>

inline std::string AssertionPattern(const std::string& file, const std::string& expression)
{
    auto quote = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
        return out;
    };
    return "source file '" + quote(file) + "', line [0-9]+:\n" + quote(expression) + "\n";
}
