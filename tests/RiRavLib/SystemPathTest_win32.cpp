// The system's paths on a real file system (Wine keeps short names too).
#include "RiRavLib/SystemPath.h"

#include "RiRavLib/TextCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A folder of the test's own in the temporary folder, named in a script
// that no ANSI code page has (Georgian), with a file in it.
class ForeignFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
        folder_ = std::wstring(temp) + L"SystemPath-\u10e9\u10d0\u10db\u10dd";
        file_ = folder_ + L"\\\u10e4\u10d0\u10d8\u10da\u10d8.txt";
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, "content", 7, &written, nullptr);
        CloseHandle(h);
    }

    void TearDown() override
    {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring folder_, file_;
};

TEST_F(ForeignFolder, ItsAnsiFormNamesTheSameFileInPlainCharacters)
{
    const std::optional<std::string> ansi = SpellableSystemPath(file_);
    ASSERT_TRUE(ansi.has_value());
    EXPECT_EQ(ansi->find('?'), std::string::npos) << *ansi;
    HANDLE h = CreateFileA(ansi->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << *ansi;
    char content[16] = {};
    DWORD read = 0;
    ReadFile(h, content, sizeof content, &read, nullptr);
    CloseHandle(h);
    EXPECT_EQ(std::string(content, read), "content");
    // The parts the code page spells keep their names.
    const std::string temp = AnsiFromWide(folder_.substr(0, folder_.rfind(L'\\') + 1));
    EXPECT_EQ(ansi->compare(0, temp.size(), temp), 0) << *ansi;
}

TEST_F(ForeignFolder, WithoutShortNamesThereIsNoAnsiForm)
{
    // Nothing there, so nothing has a short name: as on a volume with short
    // names switched off.
    const std::wstring missing = folder_ + L"\\\u10d0\u10e0\u10d0";
    EXPECT_EQ(SpellableSystemPath(missing), std::nullopt);
    try {
        AnsiSystemPath(missing, "The folder", "do this");
        ADD_FAILURE() << "no exception";
    } catch (const UnspellablePath& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("The folder ", 0), 0u) << text;
        EXPECT_NE(text.find("\\??? holds characters that the ANSI code page of this system ("), std::string::npos)
            << text;
        EXPECT_NE(text.find(") lacks, and has no short name: do this"), std::string::npos) << text;
    }
}

TEST(SystemPath, TheSystemsOwnPathsReadWide)
{
    char ansi[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, ansi, sizeof ansi);
    EXPECT_EQ(AnsiFromWide(WideModuleFileName(nullptr)), ansi);

    const std::wstring temp = WideTemporaryFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');

    GetSystemDirectoryA(ansi, sizeof ansi);
    std::string system;
    ASSERT_TRUE(SystemDirectoryPath(system));
    EXPECT_EQ(system, ansi);

    EXPECT_EQ(WideFullPath(L"C:\\a\\b\\..\\c."), L"C:\\a\\c");
}

}  // namespace
