// The access lists as the system keeps them. Under Wine a list is kept as
// the Unix mode of the file: what reads back is what that mode expresses
// (tests/support/FileSecurityText_win32.h).
#include "context/FolderAccess.h"

#include "tests/support/FileSecurityText_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string TestFolder(const char* name)
{
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "VantrelFolderAccess-" + name;
    RemoveDirectoryA(folder.c_str());
    return folder;
}

class OpenFolder {
public:
    explicit OpenFolder(const std::string& path)
        : m_handle(CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~OpenFolder() { CloseHandle(m_handle); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

TEST(FolderAccess, TheRunningUserIsAnAccountOfThisMachine)
{
    ASSERT_TRUE(AccessListsSupported());
    const std::string user = RunningUserSid();
    EXPECT_EQ(0u, user.find("S-1-5-21-")) << user;
}

// A folder made with the administrators' list keeps nothing for Everyone,
// where one made as the system makes it lets Everyone read.
TEST(FolderAccess, ANewFolderGetsItsListAndNoEntryForEveryone)
{
    const std::string plain = TestFolder("plain");
    const std::string own = TestFolder("own");
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    ASSERT_TRUE(CreateFolderWithAccess(own, AdministratorsFolderAccess()));
    const std::string plainText = FileSecurityText(plain);
    const std::string ownText = FileSecurityText(own);
    EXPECT_NE(std::string::npos, plainText.find(";;;WD)")) << plainText;
    EXPECT_EQ(std::string::npos, ownText.find(";;;WD)")) << ownText;
    EXPECT_NE(std::string::npos, ownText.find("(A;OICI;FA;;;SY)")) << ownText;
    RemoveDirectoryA(plain.c_str());
    RemoveDirectoryA(own.c_str());

    // A folder that exists already is not taken.
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    EXPECT_FALSE(CreateFolderWithAccess(plain, AdministratorsFolderAccess()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    RemoveDirectoryA(plain.c_str());
}

// What is read back is judged, and what is written replaces it.
TEST(FolderAccess, AFolderAnyoneMayWriteIsSeenAndTakenOver)
{
    const std::string folder = TestFolder("taken");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string user = RunningUserSid();
    {
        OpenFolder handle(folder);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle.get());
        const ObjectSecurity made = ReadSecurity(handle.get());
        EXPECT_EQ(user, made.owner);
        EXPECT_FALSE(LetsOthersWrite(made.list, user)) << FileSecurityText(folder);
    }
    ASSERT_TRUE(LetEveryoneWrite(folder));
    ASSERT_TRUE(EveryoneMayWrite(FileSecurityText(folder))) << FileSecurityText(folder);
    {
        OpenFolder handle(folder);
        EXPECT_TRUE(LetsOthersWrite(ReadSecurity(handle.get()).list, user)) << FileSecurityText(folder);
        WriteSecurity(handle.get(), AdministratorsFolderAccess(), kAdministratorsSid);
        EXPECT_FALSE(LetsOthersWrite(ReadSecurity(handle.get()).list, user)) << FileSecurityText(folder);
    }
    EXPECT_FALSE(EveryoneMayWrite(FileSecurityText(folder))) << FileSecurityText(folder);
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
