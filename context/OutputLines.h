// The lines of what a started program writes, as its bytes arrive in pieces
// of any size: a line is complete once its line feed has come.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class OutputLines {
public:
    // The lines the bytes complete, in order, without their line ends (LF,
    // or CR LF as the C runtime writes them).
    std::vector<std::string> Add(const char* data, size_t size);
    // The text after the last line end, which a program that ended without
    // one left: true and the text once, when there is any.
    bool TakeRest(std::string& line);

private:
    std::string m_pending;
};
