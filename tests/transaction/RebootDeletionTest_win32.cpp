// Deletion at reboot on an NT-family system, through the real
// "PendingFileRenameOperations" value of the Wine prefix. The value is saved
// before each test and put back afterwards.
#include "transaction/RebootDeletion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "RiRavLib/OsVersion.h"

namespace {

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPending[] = "PendingFileRenameOperations";

using Texts = std::vector<std::string>;

// Raw access, independent of the code under test.
struct RawValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::string data;
};

RawValue ReadPending()
{
    RawValue v;
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    if (RegQueryValueExA(h, kPending, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.data.assign(size + 1, '\0');
        if (RegQueryValueExA(h, kPending, nullptr, &v.type, reinterpret_cast<BYTE*>(&v.data[0]), &size) ==
            ERROR_SUCCESS) {
            v.exists = true;
            v.data.resize(size);
        }
    }
    RegCloseKey(h);
    return v;
}

void WritePending(const RawValue& v)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &h), ERROR_SUCCESS);
    if (v.exists)
        RegSetValueExA(h, kPending, 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                       static_cast<DWORD>(v.data.size()));
    else
        RegDeleteValueA(h, kPending);
    RegCloseKey(h);
}

void WritePendingList(const Texts& list)
{
    RawValue v;
    v.exists = true;
    v.type = REG_MULTI_SZ;
    for (const std::string& s : list)
        v.data += s + '\0';
    v.data += '\0';
    WritePending(v);
}

// The strings of the value, with the list's closing zero byte left out.
Texts PendingList()
{
    const RawValue v = ReadPending();
    Texts list;
    if (!v.exists)
        return list;
    std::string data = v.data;
    if (data.size() >= 2 && data[data.size() - 1] == '\0' && data[data.size() - 2] == '\0')
        data.pop_back();
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t zero = data.find('\0', start);
        list.push_back(data.substr(start, zero - start));
        start = zero + 1;
    }
    return list;
}

std::string ShortPath(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    const DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return std::string(buffer, n);
}

std::string TempDir()
{
    char buffer[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buffer);
    return buffer;
}

class RebootDeletionNt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CurrentOsVersion().platformId, kOsPlatformWin32NT);
        m_saved = ReadPending();
        WritePending(RawValue());
        m_dir = TempDir() + "Vantrel reboot deletion test";
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_file = m_dir + "\\long file name of the test.tmp";
        m_other = m_dir + "\\another long file name.tmp";
        for (const std::string& f : {m_file, m_other}) {
            HANDLE h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
        // The test relies on the long and short names being different.
        ASSERT_NE(ShortPath(m_file), m_file);
        ASSERT_FALSE(ShortPath(m_file).empty());
    }
    void TearDown() override
    {
        WritePending(m_saved);
        DeleteFileA(m_file.c_str());
        DeleteFileA(m_other.c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    static std::string Nt(const std::string& path) { return "\\??\\" + path; }

    RawValue m_saved;
    std::string m_dir, m_file, m_other;
};

TEST_F(RebootDeletionNt, ScheduleAddsADeletionPairThatCancelRemoves)
{
    ASSERT_TRUE(ScheduleDeleteOnReboot(m_file));
    const Texts scheduled = PendingList();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[1], "");
    // However the system recorded the name, it is the same file.
    EXPECT_EQ(scheduled[0].compare(0, 4, "\\??\\"), 0) << scheduled[0];
    EXPECT_EQ(ReadPending().type, static_cast<DWORD>(REG_MULTI_SZ));

    EXPECT_TRUE(CancelDeleteOnReboot(m_file));
    // The empty list is no value at all: stored as two zero bytes, the next
    // MoveFileEx would append after the first one and shift every pair.
    EXPECT_FALSE(ReadPending().exists);
    // Nothing left to cancel.
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));

    // Scheduling again starts a well-formed list.
    ASSERT_TRUE(ScheduleDeleteOnReboot(m_other));
    const Texts again = PendingList();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1], "");
    EXPECT_TRUE(CancelDeleteOnReboot(m_other));
}

TEST_F(RebootDeletionNt, CancelFindsALongNameEntryByTheShortNameAndKeepsOtherPairsInOrder)
{
    const std::string shortName = ShortPath(m_file);
    WritePendingList({Nt(m_other), "", Nt(m_file), "", Nt(m_dir), ""});
    EXPECT_TRUE(CancelDeleteOnReboot(shortName));
    EXPECT_EQ(PendingList(), (Texts{Nt(m_other), "", Nt(m_dir), ""}));

    // An entry recorded under the short name, cancelled by the long name in
    // another case.
    WritePendingList({Nt(shortName), "", Nt(m_other), ""});
    std::string upper = m_file;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(CancelDeleteOnReboot(upper));
    EXPECT_EQ(PendingList(), (Texts{Nt(m_other), ""}));
}

TEST_F(RebootDeletionNt, RenamePairsOfThePathStay)
{
    const Texts renames = {Nt(m_file), "!" + Nt(m_other), Nt(m_other), Nt(m_file)};
    WritePendingList(renames);
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(PendingList(), renames);

    WritePendingList({Nt(m_file), "!" + Nt(m_other), Nt(m_file), ""});
    EXPECT_TRUE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(PendingList(), (Texts{Nt(m_file), "!" + Nt(m_other)}));
}

TEST_F(RebootDeletionNt, NothingToCancel)
{
    // No value at all: false, and no value is created.
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));
    EXPECT_FALSE(ReadPending().exists);

    // A path that does not exist cannot be shortened: false, list unchanged.
    const Texts list = {Nt(m_file), ""};
    WritePendingList(list);
    const std::string missing = m_dir + "\\no such file.tmp";
    EXPECT_FALSE(CancelDeleteOnReboot(missing));
    EXPECT_EQ(PendingList(), list);

    // Only other files pending.
    WritePendingList({Nt(m_other), ""});
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(PendingList(), (Texts{Nt(m_other), ""}));
}

TEST_F(RebootDeletionNt, ScheduleKeepsWhatWasPendingBefore)
{
    WritePendingList({Nt(m_other), ""});
    ASSERT_TRUE(ScheduleDeleteOnReboot(m_file));
    const Texts list = PendingList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Nt(m_other));
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list[3], "");
    EXPECT_TRUE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(PendingList(), (Texts{Nt(m_other), ""}));
}

} // namespace
