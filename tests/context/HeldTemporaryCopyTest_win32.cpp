#include "context/HeldTemporaryCopy.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/TextCodec.h"
#include "context/FolderAccess.h"
#include "tests/support/FileSecurityText_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::string OwnPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Remove(const HeldTemporaryCopy& copy)
{
    DeleteFileA(copy.path().c_str());
    RemoveDirectoryA(copy.folder().c_str());
}

// Every way another process of the same user could swap the file.
void ExpectCannotBeReplaced(const std::string& path, const std::string& folder)
{
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing";
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_FALSE(DeleteFileA(path.c_str())) << "deleted";
    EXPECT_FALSE(MoveFileA(path.c_str(), (path + ".old").c_str())) << "renamed away";
    EXPECT_FALSE(CopyFileA(OwnPath().c_str(), path.c_str(), FALSE)) << "copied over";
    EXPECT_FALSE(MoveFileA(folder.c_str(), (folder + "-old").c_str())) << "folder renamed away";
}

}  // namespace

TEST(HeldTemporaryCopy, WritesIntoANewFolderOfItsOwnEachTime)
{
    const std::string temporary = TemporaryFolder();
    HeldTemporaryCopy first(temporary, "uninst.exe", "first");
    HeldTemporaryCopy second(temporary, "uninst.exe", "second");
    EXPECT_NE(first.folder(), second.folder());
    for (const HeldTemporaryCopy* copy : {&first, &second}) {
        EXPECT_EQ(JoinPath(temporary, LastPathComponent(copy->folder())), copy->folder());
        EXPECT_TRUE(StartsWithIgnoreCase(LastPathComponent(copy->folder()), "Vantrel-")) << copy->folder();
        EXPECT_GE(LastPathComponent(copy->folder()).size(), 8u + 16u) << "a name one could guess";
        EXPECT_EQ(JoinPath(copy->folder(), "uninst.exe"), copy->path());
    }
    first.Release();
    second.Release();
    EXPECT_EQ(ReadWholeFile(first.path()), "first");
    EXPECT_EQ(ReadWholeFile(second.path()), "second");
    Remove(first);
    Remove(second);
}

// Nobody but the running user and the system may look into or change the
// folder, whatever the temporary folder lets others do (under Wine: no
// entry for Everyone, which a folder made without a list has).
TEST(HeldTemporaryCopy, ItsFolderIsTheUsersAndTheSystemsAlone)
{
    HeldTemporaryCopy copy(TemporaryFolder(), "uninst.exe", "content");
    const std::string folder = FileSecurityText(copy.folder());
    EXPECT_EQ(std::string::npos, folder.find(";;;WD)")) << folder;
    EXPECT_NE(std::string::npos, folder.find(";;;" + RunningUserSid() + ")")) << folder;
    EXPECT_NE(std::string::npos, folder.find(";;;SY)")) << folder;
    copy.Release();
    Remove(copy);
}

// The point of holding it: while held it cannot be swapped, yet it can be
// started; once let go it is an ordinary file again.
TEST(HeldTemporaryCopy, CannotBeReplacedWhileHeldButStarts)
{
    HeldTemporaryCopy copy(TemporaryFolder(), "held.exe", ReadWholeFile(OwnPath()));
    ExpectCannotBeReplaced(copy.path(), copy.folder());
    EXPECT_EQ(ReadWholeFile(copy.path()), ReadWholeFile(OwnPath())) << "the content changed";

    // A program held this way starts: it runs this test program's copy with
    // a filter that matches no test, which exits with 0.
    std::string command = "\"" + copy.path() + "\" --gtest_filter=NoSuchTest";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    char systemDir[MAX_PATH] = {};
    GetSystemDirectoryA(systemDir, sizeof systemDir);
    ASSERT_TRUE(CreateProcessA(copy.path().c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               systemDir, &startup, &process))
        << GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);

    copy.Release();
    EXPECT_TRUE(DeleteFileA(copy.path().c_str()));
    EXPECT_TRUE(RemoveDirectoryA(copy.folder().c_str()));
}

// A folder that fails to be made, for lack of a temporary folder, is told by
// the call that failed; nothing is left behind.
TEST(HeldTemporaryCopy, AFolderThatCannotBeMadeIsAnInstallError)
{
    const std::string missing = JoinPath(TemporaryFolder(), "VantrelNoSuchFolder-4711");
    ASSERT_FALSE(Exists(missing));
    try {
        HeldTemporaryCopy copy(missing, "uninst.exe", "x");
        FAIL() << "made " << copy.path();
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("CreateDirectory() failed: ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(Exists(missing));
}

// TMP and TEMP of this process for the test's lifetime, then as they were.
class MovedTemporaryFolder {
public:
    explicit MovedTemporaryFolder(const std::wstring& folder)
    {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t value[MAX_PATH + 1] = {};
            const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
            m_saved.push_back(n > 0 ? std::optional<std::wstring>(value) : std::nullopt);
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    ~MovedTemporaryFolder()
    {
        const wchar_t* names[] = {L"TMP", L"TEMP"};
        for (size_t i = 0; i < 2; ++i)
            SetEnvironmentVariableW(names[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }

private:
    std::vector<std::optional<std::wstring>> m_saved;
};

// A temporary folder named in Cyrillic, on a system whose code page lacks
// it, is used by its short name; one without a short name (here: one that
// does not exist) is refused with what to do.
TEST(TemporaryFolderPath, NamedInAScriptTheCodePageLacks)
{
    const std::wstring folder = WideFromAnsi(TemporaryFolder()) + L"\u0422\u0435\u043c\u043f-Held";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    {
        MovedTemporaryFolder moved(folder + L"\\");
        const std::optional<std::string> ansi = TemporaryFolderPath();
        ASSERT_TRUE(ansi.has_value());
        EXPECT_EQ(ansi->find('?'), std::string::npos) << *ansi;
        EXPECT_TRUE(EndsWithBackslash(*ansi)) << *ansi;
        HeldTemporaryCopy copy(*ansi, "uninst.exe", "content");
        EXPECT_EQ(ReadWholeFile(copy.path()), "content");
        copy.Release();
        Remove(copy);
    }
    {
        MovedTemporaryFolder moved(folder + L"\\\u043d\u0435\u0442\\");
        try {
            TemporaryFolder();
            ADD_FAILURE() << "no exception";
        } catch (const UnspellablePath& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("The temporary folder ", 0), 0u) << text;
            EXPECT_NE(text.find("-Held\\???\\ holds characters that the ANSI code page of this system"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(", and has no short name: set TEMP and TMP to a folder whose name that code page can "
                                "spell"),
                      std::string::npos)
                << text;
        }
    }
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}
