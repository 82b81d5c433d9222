#include "transaction/RebootDeletionLists.h"

#include "RiRavLib/Path.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Texts = std::vector<std::string>;

// A file system that knows a few long names and their short forms, as
// GetShortPathNameA would give them (the "\\?\" form keeps its prefix).
class FakeShortPaths {
public:
    // Every name maps to its short form in every spelling, so the lookup below can match any of
    // them.
    FakeShortPaths()
    {
        Add("C:\\Program Files\\Vantrel\\Vantrel.exe", "C:\\PROGRA~1\\Vantrel\\Vantrel.exe");
        Add("C:\\Program Files\\Vantrel\\uninst.exe", "C:\\PROGRA~1\\Vantrel\\uninst.exe");
        Add("C:\\Program Files\\Vantrel", "C:\\PROGRA~1\\Vantrel");
    }
    // The returned function captures this, so the FakeShortPaths must outlive it. It records every
    // path asked and fails for unknown ones.
    ShortPathFunction Function()
    {
        return [this](const std::string& path, std::string& shortPath) {
            asked.push_back(path);
            for (const auto& entry : m_paths) {
                // The first entry equal ignoring case wins; the map's sort order does not change
                // the answer, since each spelling maps to the same short form.
                if (EqualsIgnoreCase(entry.first, path)) {
                    shortPath = entry.second;
                    return true;
                }
            }
            return false;
        };
    }
    Texts asked;

private:
    void Add(const std::string& longPath, const std::string& shortPath)
    {
        m_paths[longPath] = shortPath;
        m_paths["\\\\?\\" + longPath] = "\\\\?\\" + shortPath;
        // A short name shortens to itself.
        m_paths[shortPath] = shortPath;
        m_paths["\\\\?\\" + shortPath] = "\\\\?\\" + shortPath;
    }
    std::map<std::string, std::string> m_paths;
};

// The path to cancel is given in its short form, and each source is compared with it after
// shortening.
const char kExeShort[] = "C:\\PROGRA~1\\Vantrel\\Vantrel.exe";

TEST(RemovePendingDeletions, RemovesDeletionsOfThePathUnderAnyNameAndKeepsTheRest)
{
    struct Case {
        const char* what;
        Texts before;
        Texts after;
        std::size_t removed;
    };
    // In each list, a pair is source then destination, and an empty destination marks a deletion.
    // removed counts the pairs dropped.
    const Case cases[] = {
        {"long name recorded by an uninstallation",
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", ""},
         {},
         1},
        {"other case and short name",
         {"\\??\\c:\\progra~1\\VANTREL\\vantrel.EXE", ""},
         {},
         1},
        {"other pairs keep their order",
         {"\\??\\C:\\Program Files\\Vantrel\\uninst.exe", "", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "",
          "\\??\\C:\\Program Files\\Vantrel", ""},
         {"\\??\\C:\\Program Files\\Vantrel\\uninst.exe", "", "\\??\\C:\\Program Files\\Vantrel", ""},
         1},
        {"consecutive deletions of the same path all go",
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "",
          "\\??\\C:\\Program Files\\Vantrel", ""},
         {"\\??\\C:\\Program Files\\Vantrel", ""},
         2},
        {"a rename of the path is never touched",
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "!\\??\\C:\\Program Files\\Vantrel\\old.exe",
          "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", ""},
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "!\\??\\C:\\Program Files\\Vantrel\\old.exe"},
         1},
        {"a destination naming the path is not a deletion of it",
         {"\\??\\C:\\Program Files\\Vantrel\\uninst.exe", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe"},
         {"\\??\\C:\\Program Files\\Vantrel\\uninst.exe", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe"},
         0},
        {"a source that cannot be shortened is kept",
         {"\\??\\C:\\Gone\\Vantrel.exe", "", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", ""},
         {"\\??\\C:\\Gone\\Vantrel.exe", ""},
         1},
        {"a source without the NT prefix",
         {"C:\\Program Files\\Vantrel\\Vantrel.exe", ""},
         {},
         1},
        {"an odd last string stays",
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "", "\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe"},
         {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe"},
         1},
        {"the directory is not its file", {"\\??\\C:\\Program Files\\Vantrel", ""}, {"\\??\\C:\\Program Files\\Vantrel", ""}, 0},
        {"empty list", {}, {}, 0},
        {"list of one empty text", {""}, {""}, 0},
    };
    for (const Case& c : cases) {
        FakeShortPaths fs;
        Texts list = c.before;
        // The list is changed in place, and the return value counts the pairs dropped.
        EXPECT_EQ(RemovePendingDeletions(list, kExeShort, fs.Function()), c.removed) << c.what;
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(RemovePendingDeletions, ShortensTheSourceInItsWin32LongForm)
{
    FakeShortPaths fs;
    Texts list = {"\\??\\C:\\Program Files\\Vantrel\\Vantrel.exe", "", "\\??\\C:\\x", "!\\??\\C:\\y"};
    RemovePendingDeletions(list, kExeShort, fs.Function());
    // Renames are not even looked at.
    EXPECT_EQ(fs.asked, (Texts{"\\\\?\\C:\\Program Files\\Vantrel\\Vantrel.exe"}));
}

TEST(PendingSourceToWin32Path, OnlyTheNtPrefixChanges)
{
    EXPECT_EQ(PendingSourceToWin32Path("\\??\\C:\\a"), "\\\\?\\C:\\a");
    EXPECT_EQ(PendingSourceToWin32Path("C:\\a\\??\\b"), "C:\\a\\??\\b");
    EXPECT_EQ(PendingSourceToWin32Path("\\??"), "\\??");
    EXPECT_EQ(PendingSourceToWin32Path(""), "");
}

// This wraps ProfileSectionData so the expectations below stay short.
std::string Section(const Texts& entries)
{
    return ProfileSectionData(entries);
}

TEST(ProfileSection, ParsesAndWritesDoubleZeroLists)
{
    const std::string data = Section({"NUL=C:\\A.TMP", "C:\\NEW.DLL=C:\\OLD.DLL"});
    // Each entry ends with a zero and the list adds one more. Here 12 + 1 + 21 + 1 + 1 = 36 bytes.
    EXPECT_EQ(data, std::string("NUL=C:\\A.TMP\0C:\\NEW.DLL=C:\\OLD.DLL\0\0", 36));
    // The read's count leaves out the list's final zero byte.
    EXPECT_EQ(ParseProfileSection(data.data(), data.size() - 1), (Texts{"NUL=C:\\A.TMP", "C:\\NEW.DLL=C:\\OLD.DLL"}));
    EXPECT_EQ(ParseProfileSection("", 0), Texts{});
    // An empty list is written as a single zero byte.
    EXPECT_EQ(Section({}), std::string("\0", 1));
    // Bytes past the count are not entries.
    EXPECT_EQ(ParseProfileSection("NUL=A\0NUL=B\0", 6), (Texts{"NUL=A"}));
}

TEST(AppendSectionEntry, AddsOnceAndOnlyWhileTheBufferHoldsIt)
{
    Texts entries = {"NUL=C:\\A.TMP"};
    // used is the section's length without its closing zero: 12 + 1 = 13.
    const std::size_t used = Section(entries).size() - 1;
    EXPECT_EQ(AppendSectionEntry(entries, used, "NUL=C:\\B.TMP"), SectionAppend::Appended);
    EXPECT_EQ(entries, (Texts{"NUL=C:\\A.TMP", "NUL=C:\\B.TMP"}));
    // The duplicate check ignores case; used + 13 accounts for the entry just added, 12 bytes and
    // its zero.
    EXPECT_EQ(AppendSectionEntry(entries, used + 13, "nul=c:\\b.tmp"), SectionAppend::AlreadyPresent);
    EXPECT_EQ(entries.size(), 2u);
}

TEST(AppendSectionEntry, OverflowAtTheBufferEdgeLeavesTheSectionAlone)
{
    // Appending needs 13 bytes.
    const std::string entry = "NUL=C:\\B.TMP"; // 12 bytes and its zero
    struct Case {
        std::size_t used;
        SectionAppend result;
    };
    // The comments give a buffer of 32767 bytes. The section may end at 32766 after the append,
    // but it may not reach 32767.
    const Case cases[] = {
        {kRenameSectionBufferSize - 14, SectionAppend::Appended}, // 32753 + 13 = 32766
        {kRenameSectionBufferSize - 13, SectionAppend::Overflow}, // would reach 32767
        {kRenameSectionBufferSize - 2, SectionAppend::Overflow},
    };
    for (const Case& c : cases) {
        Texts entries = {"NUL=C:\\A.TMP"};
        EXPECT_EQ(AppendSectionEntry(entries, c.used, entry), c.result) << c.used;
        // On overflow the entry list is left unchanged.
        EXPECT_EQ(entries.size(), c.result == SectionAppend::Appended ? 2u : 1u);
    }
}

TEST(RemoveSectionEntries, DropsEveryEqualEntryAndKeepsOthersInOrder)
{
    // Only whole entries equal ignoring case are removed. "C:\B.TMP=C:\X.TMP" contains the path
    // but is a different entry.
    Texts entries = {"NUL=C:\\A.TMP", "NUL=C:\\B.TMP", "C:\\B.TMP=C:\\X.TMP", "nul=c:\\b.tmp", "NUL=C:\\C.TMP"};
    EXPECT_EQ(RemoveSectionEntries(entries, "NUL=C:\\B.TMP"), 2u);
    EXPECT_EQ(entries, (Texts{"NUL=C:\\A.TMP", "C:\\B.TMP=C:\\X.TMP", "NUL=C:\\C.TMP"}));
    EXPECT_EQ(RemoveSectionEntries(entries, "NUL=C:\\B.TMP"), 0u);
    Texts last = {"NUL=C:\\A.TMP"};
    EXPECT_EQ(RemoveSectionEntries(last, "NUL=C:\\A.TMP"), 1u);
    // Removing the last entry leaves the same single-zero section as an empty list.
    EXPECT_EQ(Section(last), std::string("\0", 1));
}

TEST(ProfileSectionMayBeTruncated, OnlyAFullBuffer)
{
    // A count of kRenameSectionBufferSize - 2 is taken as a possibly truncated read, and one byte
    // less is not.
    EXPECT_FALSE(ProfileSectionMayBeTruncated(0));
    EXPECT_FALSE(ProfileSectionMayBeTruncated(kRenameSectionBufferSize - 3));
    EXPECT_TRUE(ProfileSectionMayBeTruncated(kRenameSectionBufferSize - 2));
}

} // namespace
