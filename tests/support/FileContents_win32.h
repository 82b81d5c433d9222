// The whole content of a file that another handle may hold open for writing
// (a sink still writing it, a running installation's journal), as the test
// reads it back.
#pragma once

#include <windows.h>

#include <string>

// "<cannot open>" when the file cannot be opened.
inline std::string FileContents(const std::string& path)
{
    std::string content;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(h);
    return content;
}
