/*
 * Tests JournalFile against the real journal folder. Each Write reaches the disk at once. While a
 * JournalFile for a site is alive, ReadLeftJournal reports InUse and a second fresh journal for
 * that site throws InstallError. Once the object is gone without Commit, the journal reads back as
 * Found with its changes. Opening with Continue appends statements without rewriting the
 * beginning. Commit deletes the journal and its folders. Clean removes the journal, its folder and
 * that folder's parent before and after each test, so every test starts with no journal.
 */
#include "transaction/JournalFile.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "context/ShellFolders.h"
#include "tests/support/FileContents_win32.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

// The site name of every journal in these tests; it also names the journal file through
// JournalPath.
const char kSite[] = "Vantrel-JournalTest";

// Returns the folder's access list as SDDL text, or an empty string if either call fails. The
// first call only asks for the needed size, and the second fills a buffer of that size.
std::string FolderAccessList(const std::string& folder)
{
    DWORD needed = 0;
    GetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<char> buffer(needed);
    if (!GetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, buffer.data(), needed, &needed))
        return "";
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return "";
    // The text is copied into a std::string before LocalFree releases the buffer the conversion
    // allocated.
    const std::string sddl = text;
    LocalFree(text);
    return sddl;
}

class JournalFileTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // The steps run innermost first, because RemoveDirectoryA only removes an empty folder.
    static void Clean()
    {
        DeleteFileA(JournalPath(kSite).c_str());
        RemoveDirectoryA(JournalFolder().c_str());
        RemoveDirectoryA(SplitAtLastComponent(JournalFolder()).head.c_str());
    }
};

// What a run writes is on the disk at once, and a running installation's
// journal is told from one whose run has ended; once it is committed the
// journal, and its folders, are gone.
TEST_F(JournalFileTest, WrittenThroughHeldWhileItsRunLivesAndGoneWhenCommitted)
{
    const std::vector<UninstallAction> changes = {{K::Directory, "C:\\V"}, {K::MainFile, "C:\\V\\Vantrel.exe"}};
    RunJournal read;
    std::string why;
    {
        // The journal lives only within this block, so the checks after the block see a run that
        // has ended.
        JournalFile journal(kSite, "C:\\V");
        for (const UninstallAction& change : changes)
            journal.Write(change);
        // The disk contents already match before the object is destroyed or flushed: the
        // beginning, then one statement per Write.
        EXPECT_EQ(JournalBeginning(kSite, "C:\\V", GetProgramsFolder()) + JournalStatement(changes[0]) + JournalStatement(changes[1]),
                  FileContents(JournalPath(kSite)));
        EXPECT_TRUE(JournalExists(kSite));
        EXPECT_EQ(LeftJournal::InUse, ReadLeftJournal(kSite, read, why));
        // A second run of the site cannot begin a journal over it.
        EXPECT_THROW(JournalFile(kSite, "C:\\V"), InstallError);
    }
    // Leaving the block without Commit keeps the journal, and it now reads back as Found; why
    // explains any failure.
    ASSERT_EQ(LeftJournal::Found, ReadLeftJournal(kSite, read, why)) << why;
    EXPECT_EQ(changes, read.changes);
    EXPECT_EQ("C:\\V", read.installDir);

    // A removal adds to it; the beginning is not written twice.
    {
        // C:\Other is passed as the install directory, yet the recorded C:\V remains, because
        // Continue does not write a new beginning.
        JournalFile more(kSite, "C:\\Other", JournalFile::Opening::Continue);
        more.Write({K::RegistryKey, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                    "Vantrel-JournalTest"});
    }
    ASSERT_EQ(LeftJournal::Found, ReadLeftJournal(kSite, read, why)) << why;
    // The third change is the registry key added through Continue.
    EXPECT_EQ(3u, read.changes.size());
    EXPECT_EQ("C:\\V", read.installDir);
    // The journal is deleted here so the next block can begin a fresh one.
    DeleteFileA(JournalPath(kSite).c_str());

    {
        JournalFile journal(kSite, "C:\\V");
        journal.Write(changes[0]);
        journal.Commit();
        // Commit removes the journal file at once, before the object is destroyed.
        EXPECT_FALSE(JournalExists(kSite));
    }
    EXPECT_EQ(LeftJournal::None, ReadLeftJournal(kSite, read, why));
    // Commit also removes the journal folder.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(JournalFolder().c_str()));
}

// The folder lets in the system and the administrators only.
TEST_F(JournalFileTest, TheFolderIsTheAdministratorsOnly)
{
    JournalFile journal(kSite, "C:\\V");
    const std::string sddl = FolderAccessList(JournalFolder());
    ASSERT_FALSE(sddl.empty());
    // SY is the SDDL alias for the local system account. WD (Everyone) and BU (built-in users)
    // must have no entry.
    EXPECT_NE(std::string::npos, sddl.find(";;;SY)")) << sddl;
    EXPECT_EQ(std::string::npos, sddl.find(";;;WD)")) << sddl;
    EXPECT_EQ(std::string::npos, sddl.find(";;;BU)")) << sddl;
    // Remove deletes the journal, so TearDown has nothing left of it to clear.
    journal.Remove();
}

// A journal cut off while its beginning was written has nothing to undo; one
// that cannot be read says why.
TEST_F(JournalFileTest, ALeftJournalIsReadAsItStands)
{
    // Each text is written by hand as a left-behind journal; the expected value is what
    // ReadLeftJournal returns for it.
    const struct {
        const char* label;
        std::string text;
        LeftJournal expected;
    } cases[] = {
        {"cut off in its first line", "Corvane Vantrel jour", LeftJournal::Found},
        {"damaged", "Corvane Vantrel journal 1\r\nsite=Vantrel-JournalTest\r\ninstallDir=C:\\V\r\nprogramsFolder=\r\nrmdir C:\\\r\n",
         LeftJournal::Unreadable},
        {"another site's", "Corvane Vantrel journal 1\r\nsite=Vantrel-Else\r\ninstallDir=C:\\V\r\n",
         LeftJournal::Unreadable},
    };
    for (const auto& c : cases) {
        // Clean removed both folders, so they are created again for each case.
        CreateDirectoryA(SplitAtLastComponent(JournalFolder()).head.c_str(), nullptr);
        CreateDirectoryA(JournalFolder().c_str(), nullptr);
        // CREATE_ALWAYS replaces the previous case's file, and share mode 0 keeps others out while
        // the text is written.
        HANDLE file = CreateFileA(JournalPath(kSite).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, c.text.data(), static_cast<DWORD>(c.text.size()), &written, nullptr);
        CloseHandle(file);
        RunJournal read;
        std::string why;
        EXPECT_EQ(c.expected, ReadLeftJournal(kSite, read, why)) << c.label << ": " << why;
        // A journal cut off inside its beginning and an unreadable one both yield no changes to
        // undo.
        EXPECT_TRUE(read.changes.empty()) << c.label;
        if (c.expected == LeftJournal::Unreadable)
            EXPECT_EQ(0u, why.find(JournalPath(kSite))) << why;
        Clean();
    }
}

}  // namespace
