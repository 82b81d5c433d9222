/*
 * Tests the journal's text format without touching the disk. JournalBeginning, JournalStatement
 * and JournalCommitted build the lines, and ReadJournal parses them into a RunJournal. ReadJournal
 * returns false with a reason for any damaged text and then keeps no changes. A statement cut off
 * partway through its line is dropped, while text that ends cleanly anywhere is still read. Values
 * are stored as they stand, and a value that would break its line is refused with InstallError
 * when it is written.
 */
#include "transaction/Journal.h"

#include "RiRavLib/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

// This list has one change of each kind, including a file-association value with colons, spaces
// and quotes.
const std::vector<UninstallAction> kChanges = {
    {K::Directory, R"(C:\Program Files\Vantrel-Lab)"},
    {K::MainFile, R"(C:\Program Files\Vantrel-Lab\Vantrel.exe)"},
    {K::File, R"(C:\Program Files\Vantrel-Lab\uninst.exe)"},
    {K::PreviousFileAssociation, ".vrs:Corvane.Vantrel.4.10.Settings:Other:Editor \"x\""},
    {K::RegistryKey, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Corvane.Vantrel.4.10.Settings)"},
    {K::Service, R"(C:\Program Files\Vantrel-Lab\Vantrel.exe)"},
    {K::ComServer, R"(C:\Program Files\Vantrel-Lab\VantrelCfgManip.dll)"},
};

std::string Written(size_t changes)
{
    // The site name carries characters such as '&' and an apostrophe to show they are read back
    // unaltered.
    std::string text = JournalBeginning("Vantrel-R&D's Lab", R"(C:\Program Files\Vantrel-Lab)", R"(C:\Menu)");
    for (size_t i = 0; i < changes; ++i)
        text += JournalStatement(kChanges[i]);
    return text;
}

TEST(Journal, ReadsBackWhatWasWrittenWithValuesAsTheyStand)
{
    RunJournal journal;
    std::string why;
    ASSERT_TRUE(ReadJournal(Written(kChanges.size()), journal, why)) << why;
    EXPECT_EQ(journal.site, "Vantrel-R&D's Lab");
    EXPECT_EQ(journal.installDir, R"(C:\Program Files\Vantrel-Lab)");
    EXPECT_EQ(journal.programsFolder, R"(C:\Menu)");
    EXPECT_EQ(journal.changes, kChanges);
    EXPECT_FALSE(journal.committed);

    // The committed line only sets committed; the changes before it are read as before.
    ASSERT_TRUE(ReadJournal(Written(kChanges.size()) + JournalCommitted(), journal, why)) << why;
    EXPECT_TRUE(journal.committed);
}

// A cut while a statement is written leaves part of its line: that change
// never began. Wherever the text ends, what was completely written is read.
TEST(Journal, AStatementCutOffWhileWrittenIsDropped)
{
    const std::string whole = Written(kChanges.size());
    size_t complete = 0;  // the complete statements before the cut
    // Every prefix of the text is tried, from empty up to the whole text.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        // A prefix that ends just after a '\n' has completed one more line.
        if (cut > 0 && whole[cut - 1] == '\n')
            ++complete;
        RunJournal journal;
        std::string why;
        ASSERT_TRUE(ReadJournal(whole.substr(0, cut), journal, why)) << cut << ": " << why;
        // The beginning takes four lines: format, site, installDir and programsFolder. For
        // example, a cut just after the sixth '\n' gives 6 - 4 = 2 statements, and a cut inside
        // the beginning gives none.
        const size_t statements = complete > 4 ? complete - 4 : 0;
        ASSERT_EQ(journal.changes.size(), statements) << cut;
        EXPECT_EQ(journal.changes, std::vector<UninstallAction>(kChanges.begin(), kChanges.begin() + statements));
    }
}

// What is not a journal of this installer, or a journal with a line that
// cannot be read, is not read in part.
TEST(Journal, ADamagedJournalIsNotReadAtAll)
{
    // This text holds a valid beginning and three statements, which the damaged cases then extend.
    const std::string good = Written(3);
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"another program's file", "[Settings]\r\nWindow=1\r\n"},
        {"a later format", "Corvane Vantrel journal 2\r\nsite=Vantrel\r\n"},
        {"bytes that start no journal", std::string("\x7f\x45\x4c\x46\x00\x01", 6)},
        {"an unknown statement", good + "delEverything=C:\\\r\n"},
        {"a statement without its value", good + "delFile=\r\n"},
        {"no statement at all", good + "just text\r\n"},
        {"a NUL in a line", good + std::string("delFile=C:\\V\0x\r\n", 16)},
        {"a line break inside a value", good + "delFile=C:\\V\rx\r\n"},
        {"the install directory before the site", "Corvane Vantrel journal 1\r\ninstallDir=C:\\V\r\nsite=Vantrel\r\n"},
        {"a record's note", good + "rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings\r\n"},
        {"a statement after the commit", good + JournalCommitted() + "delFile=C:\\V\\x\r\n"},
    };
    for (const auto& c : cases) {
        RunJournal journal;
        std::string why;
        EXPECT_FALSE(ReadJournal(c.text, journal, why)) << c.label;
        // Every refusal must say why.
        EXPECT_FALSE(why.empty()) << c.label;
        EXPECT_TRUE(journal.changes.empty()) << c.label;
    }
}

TEST(Journal, AValueALineCannotHoldIsRefusedWhenWritten)
{
    // A CR LF inside a value would turn the rest into a line of its own, here a forged site line,
    // so writing it throws.
    EXPECT_THROW(JournalStatement({K::File, "C:\\V\\a\r\nsite=x"}), InstallError);
    EXPECT_THROW(JournalStatement({K::File, std::string("C:\\V\\a\0b", 8)}), InstallError);
    // The beginning's values are checked the same way; here a trailing '\n' in the install
    // directory is refused.
    EXPECT_THROW(JournalBeginning("Vantrel", "C:\\V\n", ""), InstallError);
}

}  // namespace
