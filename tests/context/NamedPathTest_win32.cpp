/*
 * Checks that NamedPath turns an ANSI path spelled with short names into the wide path spelled
 * with long names. It builds a real folder with a subfolder under the temp folder, gets their
 * short names from the system and compares the two spellings. The folders are removed at the end.
 */
#include "context/NamedPath.h"

#include "RiRavLib/TextCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// GetTempPathW ends its result with a backslash, so callers append names without one.
std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return LongPathName(temp);
}

std::wstring ShortName(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // GetShortPathNameW returns the copied length without the terminator, and 0 on failure, which
    // gives an empty string.
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH + 1);
    return std::wstring(buffer, length);
}

// Short spellings name the long folder, down to the part that exists; what
// does not exist stays as written.
TEST(NamedPath, ExpandsShortNamesOfWhatExists)
{
    const std::wstring folder = TempFolder() + L"Vantrel-Named Long Folder";
    const std::wstring inner = folder + L"\\\u0422\u0435\u043c\u043f";  // a name code page 1252 lacks
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(inner.c_str(), nullptr);
    const std::wstring shortFolder = ShortName(folder);
    const std::wstring shortInner = ShortName(inner);
    // Without short names on the volume, the short form equals the long one and the test would
    // prove nothing, so it stops here.
    ASSERT_NE(shortFolder, folder);
    ASSERT_EQ(std::string::npos, AnsiFromWide(shortInner).find('?')) << "an ANSI form without lost characters";

    EXPECT_EQ(folder, NamedPath(AnsiFromWide(shortFolder)));
    EXPECT_EQ(inner, NamedPath(AnsiFromWide(shortInner)));
    // Only the existing prefix is expanded. The missing tail, tilde and all, comes back unchanged.
    EXPECT_EQ(folder + L"\\missing\\X~1.TXT", NamedPath(AnsiFromWide(shortFolder) + "\\missing\\X~1.TXT"));
    EXPECT_EQ(folder + L"\\", NamedPath(AnsiFromWide(shortFolder) + "\\"));
    // A drive that does not exist, a relative path and the empty string all pass through as
    // written.
    EXPECT_EQ(L"Q:\\NO~1\\WHERE", NamedPath("Q:\\NO~1\\WHERE"));
    EXPECT_EQ(L"relative\\PATH~1", NamedPath("relative\\PATH~1"));
    EXPECT_EQ(L"", NamedPath(""));

    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
