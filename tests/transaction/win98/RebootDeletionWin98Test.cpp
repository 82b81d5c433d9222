// Deletion at reboot on a platform-1 system (Windows 95/98/Me): the "Rename"
// section of WININIT.INI. Runs in a Wine prefix set to Windows 98.
#include "transaction/RebootDeletion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "RiRavLib/OsVersion.h"

namespace {

using Texts = std::vector<std::string>;

// The profile functions look up a bare file name like this in the Windows directory, which is
// where IniFileText reads it.
const char kIni[] = "WININIT.INI";
const char kSection[] = "Rename";

// The section as the system returns it into the installer's buffer size.
struct SectionRead {
    // used is the count GetPrivateProfileSectionA returns: the characters copied, without the
    // final null. When the section does not fit, that count is bufferSize - 2.
    DWORD used = 0;
    std::string bytes;
};

SectionRead ReadSection(DWORD bufferSize = 0x7fff)
{
    std::string buffer(bufferSize, '\0');
    SectionRead r;
    r.used = GetPrivateProfileSectionA(kSection, &buffer[0], bufferSize, kIni);
    r.bytes = buffer.substr(0, r.used);
    return r;
}

Texts Entries(const SectionRead& r)
{
    Texts entries;
    std::size_t start = 0;
    // Entries are separated by single nulls, and the list ends at an empty entry, that is, at a
    // second null in a row.
    while (start < r.bytes.size() && r.bytes[start] != '\0') {
        const std::size_t zero = r.bytes.find('\0', start);
        entries.push_back(r.bytes.substr(start, zero - start));
        start = zero + 1;
    }
    return entries;
}

void WriteSection(const Texts& entries)
{
    std::string data;
    for (const std::string& e : entries)
        data += e + '\0';
    data += '\0';
    // A null key deletes the whole section first. The entries are then written as one
    // null-separated block ending in a double null; c_str passes the embedded nulls along because
    // the string's buffer is contiguous.
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, nullptr, nullptr, kIni));
    ASSERT_TRUE(WritePrivateProfileSectionA(kSection, data.c_str(), kIni));
}

std::string ShortPath(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    const DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // GetShortPathNameA returns 0 on failure, which gives an empty string that SetUp rejects.
    return std::string(buffer, n);
}

std::string IniFileText()
{
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    const std::string path = std::string(dir) + "\\" + kIni;
    std::string text;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(h, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(h);
    return text;
}

std::string Filler(int i)
{
    char name[64];
    // The five-digit field gives every filler 22 characters for indexes below 100000, or 23 bytes
    // with its null.
    wsprintfA(name, "NUL=C:\\FILL\\F%05d.TMP", i);
    return name;
}

class RebootDeletionWin98 : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        m_dir = std::string(temp) + "Vantrel reboot deletion test";
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_file = m_dir + "\\long file name of the test.tmp";
        m_other = m_dir + "\\another long file name.tmp";
        for (const std::string& f : {m_file, m_other}) {
            HANDLE h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
        // NUL= followed by the short path, the form the tests expect ScheduleDeleteOnReboot to
        // write.
        m_entry = "NUL=" + ShortPath(m_file);
        ASSERT_NE(m_entry, "NUL=");
        ASSERT_NE(m_entry, "NUL=" + m_file); // the entry must use the short form
        // Each test starts with the section removed.
        WritePrivateProfileStringA(kSection, nullptr, nullptr, kIni);
    }
    void TearDown() override
    {
        WritePrivateProfileStringA(kSection, nullptr, nullptr, kIni);
        DeleteFileA(m_file.c_str());
        DeleteFileA(m_other.c_str());
        RemoveDirectoryA(m_dir.c_str());
    }

    std::string m_dir, m_file, m_other, m_entry;
};

TEST(Win98Prefix, ReportsPlatformOne)
{
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    ASSERT_TRUE(GetVersionExA(&v));
    std::printf("GetVersionExA: platform %lu, version %lu.%lu\n", v.dwPlatformId, v.dwMajorVersion,
                v.dwMinorVersion);
    // The remaining tests depend on the system reporting VER_PLATFORM_WIN32_WINDOWS, both directly
    // and through CurrentOsVersion.
    EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(CurrentOsVersion().platformId, kOsPlatformWin32Windows);
}

TEST_F(RebootDeletionWin98, SchedulingTwiceLeavesOneShortNameEntry)
{
    EXPECT_TRUE(ScheduleDeleteOnReboot(m_file));
    EXPECT_EQ(Entries(ReadSection()), Texts{m_entry});
    // A second call for the same file adds no duplicate.
    EXPECT_TRUE(ScheduleDeleteOnReboot(m_file));
    EXPECT_EQ(Entries(ReadSection()), Texts{m_entry});
    // The short name is the same file and the same entry.
    EXPECT_TRUE(ScheduleDeleteOnReboot(ShortPath(m_file)));
    EXPECT_EQ(Entries(ReadSection()), Texts{m_entry});
}

TEST_F(RebootDeletionWin98, ScheduleAppendsAfterOtherEntries)
{
    WriteSection({"C:\\NEW.DLL=C:\\OLD.DLL", "NUL=C:\\OTHER.TMP"});
    EXPECT_TRUE(ScheduleDeleteOnReboot(m_file));
    EXPECT_EQ(Entries(ReadSection()), (Texts{"C:\\NEW.DLL=C:\\OLD.DLL", "NUL=C:\\OTHER.TMP", m_entry}));
}

TEST_F(RebootDeletionWin98, AFullSectionIsLeftUnchanged)
{
    // Fill the section until the new entry would reach the buffer's end,
    // without the read itself being cut.
    Texts filler;
    std::size_t used = 0;
    // The loop stops once adding the new entry and its null would reach 0x7fff; used +
    // m_entry.size() + 1 must stay below 32767.
    for (int i = 0; used + m_entry.size() + 1 < 0x7fff; ++i) {
        filler.push_back(Filler(i));
        used += filler.back().size() + 1;
    }
    WriteSection(filler);
    const SectionRead before = ReadSection();
    ASSERT_EQ(before.used, used);
    // used below bufferSize - 2 shows the read was not cut, so the filler fits in the buffer and
    // only the new entry does not.
    ASSERT_LT(before.used, 0x7fffu - 2);

    SetLastError(0);
    EXPECT_FALSE(ScheduleDeleteOnReboot(m_file));
    // The refusal is reported as ERROR_BUFFER_OVERFLOW through the last error, and the section's
    // bytes stay as they were.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(ReadSection().bytes, before.bytes);

    // One entry less and it fits.
    filler.pop_back();
    WriteSection(filler);
    EXPECT_TRUE(ScheduleDeleteOnReboot(m_file));
    const Texts after = Entries(ReadSection());
    ASSERT_EQ(after.size(), filler.size() + 1);
    EXPECT_EQ(after.back(), m_entry);
}

TEST_F(RebootDeletionWin98, CancelRemovesTheEntryAndKeepsTheOthersInOrder)
{
    // m_entry appears twice; the cancel removes both copies and keeps the others in order, and a
    // second cancel finds nothing and returns false.
    WriteSection({"NUL=C:\\A.TMP", m_entry, "C:\\NEW.DLL=C:\\OLD.DLL", m_entry, "NUL=C:\\B.TMP"});
    EXPECT_TRUE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(Entries(ReadSection()), (Texts{"NUL=C:\\A.TMP", "C:\\NEW.DLL=C:\\OLD.DLL", "NUL=C:\\B.TMP"}));
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));
}

TEST_F(RebootDeletionWin98, CancellingTheLastEntryEmptiesTheSection)
{
    ASSERT_TRUE(ScheduleDeleteOnReboot(m_file));
    ASSERT_NE(IniFileText().find(m_entry), std::string::npos);
    EXPECT_TRUE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(ReadSection().used, 0u);
    // Cancelling the last entry removes the section from the file as well, so no NUL= text is left
    // in it.
    EXPECT_EQ(IniFileText().find("NUL="), std::string::npos) << IniFileText();
}

TEST_F(RebootDeletionWin98, APathThatDoesNotExistIsRefused)
{
    WriteSection({m_entry});
    const std::string missing = m_dir + "\\no such file.tmp";
    // Both calls refuse a file that does not exist, and the existing entry is left alone.
    EXPECT_FALSE(ScheduleDeleteOnReboot(missing));
    EXPECT_FALSE(CancelDeleteOnReboot(missing));
    EXPECT_EQ(Entries(ReadSection()), Texts{m_entry});
}

TEST_F(RebootDeletionWin98, AnOversizedSectionIsNeverCutByACancel)
{
    // More than the installer's buffer holds: our entry first, then filler
    // that a rewrite from the cut read would lose.
    Texts entries = {m_entry};
    std::size_t size = m_entry.size() + 1;
    // The filler grows the section past 0x7fff + 100 bytes, so a read with the installer's buffer
    // would be cut; the test reads with 0x10000 to see the section whole.
    for (int i = 0; size < 0x7fff + 100; ++i) {
        entries.push_back(Filler(i));
        size += entries.back().size() + 1;
    }
    WriteSection(entries);
    ASSERT_EQ(Entries(ReadSection(0x10000)), entries);

    // The cancel fails rather than rewrite the section from a cut read, which would lose the
    // filler beyond the buffer; m_entry, first in the section, stays too.
    EXPECT_FALSE(CancelDeleteOnReboot(m_file));
    EXPECT_EQ(Entries(ReadSection(0x10000)), entries);
}

} // namespace
