/*
 * Tests the ShellFolders lookups through FakeSource, whose Internet Explorer version, Windows
 * version, shell answers and registry values each test sets. The fixture fills the shell with S:
 * paths and the registry with R: paths, so every result shows which source answered. Per these
 * tests, the shell is asked only from Internet Explorer 4.71.1712 on, and a failed shell call
 * falls back to the registry. Registry lookups then move on past missing values but stop at empty
 * ones. IeVersionFromRegistryValues is checked for how it reads the Version, IVer and Build
 * strings.
 */
#include "context/ShellFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

const char kShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kUserShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Answers every SpecialFolderSource query from its public fields. shellCalls counts shell queries,
// so a test can prove the shell was never asked.
class FakeSource : public SpecialFolderSource {
public:
    IeVersion ie{6, 0, 2900};
    OsVersionInfo os{2, 5, 1};
    std::map<int, std::string> shell;  // a folder missing here fails
    // Keyed by the full key path and the value name. A missing entry is a missing value, while an
    // entry with empty data is a present, empty value.
    std::map<std::pair<std::string, std::string>, std::string> registry;
    int shellCalls = 0;

    IeVersion InternetExplorerVersion() override { return ie; }
    OsVersionInfo OsVersion() override { return os; }
    std::optional<std::string> ShellFolder(SpecialFolderId folder) override
    {
        ++shellCalls;
        auto it = shell.find(folder);
        return it == shell.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<std::string> RegistryString(const std::string& path, const std::string& value) override
    {
        auto it = registry.find({path, value});
        return it == registry.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    // The key is the hive name, a backslash and the subkey, so Unset must be given the hive
    // without a trailing backslash to erase the same entry.
    void SetMachine(const std::string& subkey, const std::string& value, const std::string& data)
    {
        registry[{"HKEY_LOCAL_MACHINE\\" + subkey, value}] = data;
    }
    void SetUser(const std::string& subkey, const std::string& value, const std::string& data)
    {
        registry[{"HKEY_CURRENT_USER\\" + subkey, value}] = data;
    }
    void Unset(const std::string& root, const std::string& subkey, const std::string& value)
    {
        registry.erase({root + "\\" + subkey, value});
    }
};

class ShellFolders : public testing::Test {
protected:
    FakeSource src;
    void SetUp() override
    {
        src.shell = {{FolderProgramFiles, "S:\\PF"},
                     {FolderPrograms, "S:\\Programs"},
                     {FolderCommonPrograms, "S:\\Common Programs"},
                     {FolderCommonAdminTools, "S:\\Admin Tools"}};
        src.SetMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "R:\\PF");
        src.SetUser(kShellFolders, "Programs", "R:\\Programs");
        // User Shell Folders holds a second Programs value with its own path, so a test can tell
        // when that value is reached instead of the Shell Folders one.
        src.SetUser(kUserShellFolders, "Programs", "R:\\UserPrograms");
        src.SetMachine(kShellFolders, "Common Programs", "R:\\Common Programs");
        src.SetMachine(kShellFolders, "Common Administrative Tools", "R:\\Admin Tools");
    }
};

TEST_F(ShellFolders, ShellAnswersFromIe4_71_1712On)
{
    // 4.71.1712 is the lowest version that uses the shell. 5.0.0 shows that a higher major version
    // passes even with a lower minor version and build.
    for (IeVersion ie : {IeVersion{4, 71, 1712}, IeVersion{6, 0, 2900}, IeVersion{5, 0, 0}}) {
        src.ie = ie;
        EXPECT_EQ(ProgramFilesFolderFrom(src), "S:\\PF");
        EXPECT_EQ(ProgramsFolderFrom(src), "S:\\Programs");
        EXPECT_EQ(CommonProgramsFolderFrom(src), "S:\\Common Programs");
        EXPECT_EQ(CommonAdminToolsFolderFrom(src), "S:\\Admin Tools");
    }
}

TEST_F(ShellFolders, OlderIeNeverAsksTheShell)
{
    // 4.71.1711 is one build short and 4.70.1300 one minor version short, and 0.0.0 is an unknown
    // version. The counter is reset so each version is judged on its own.
    for (IeVersion ie : {IeVersion{4, 71, 1711}, IeVersion{4, 70, 1300}, IeVersion{0, 0, 0}}) {
        src.ie = ie;
        src.shellCalls = 0;
        EXPECT_EQ(ProgramFilesFolderFrom(src), "R:\\PF");
        EXPECT_EQ(ProgramsFolderFrom(src), "R:\\Programs");
        EXPECT_EQ(CommonProgramsFolderFrom(src), "R:\\Common Programs");
        EXPECT_EQ(CommonAdminToolsFolderFrom(src), "R:\\Admin Tools");
        EXPECT_EQ(src.shellCalls, 0);
    }
}

TEST_F(ShellFolders, FailedShellCallFallsBackToTheRegistry)
{
    src.shell.clear();
    EXPECT_EQ(ProgramFilesFolderFrom(src), "R:\\PF");
    EXPECT_EQ(ProgramsFolderFrom(src), "R:\\Programs");
    EXPECT_EQ(CommonProgramsFolderFrom(src), "R:\\Common Programs");
    EXPECT_EQ(CommonAdminToolsFolderFrom(src), "R:\\Admin Tools");
    // The registry answers came after the shell had been tried and had failed.
    EXPECT_GT(src.shellCalls, 0);
}

TEST_F(ShellFolders, MissingValuesMoveOnEmptyValuesDoNot)
{
    src.shell.clear();
    src.Unset("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    // With neither a shell answer nor ProgramFilesDir, the fixed default is used.
    EXPECT_EQ(ProgramFilesFolderFrom(src), "C:\\Program Files");
    src.SetMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "");
    // An empty ProgramFilesDir is returned as it is, not replaced by the default.
    EXPECT_EQ(ProgramFilesFolderFrom(src), "");

    src.Unset("HKEY_CURRENT_USER", kShellFolders, "Programs");
    // With the Shell Folders value missing, the User Shell Folders value answers.
    EXPECT_EQ(ProgramsFolderFrom(src), "R:\\UserPrograms");
    src.Unset("HKEY_CURRENT_USER", kUserShellFolders, "Programs");
    // With both values missing, the result is empty.
    EXPECT_EQ(ProgramsFolderFrom(src), "");
    src.SetUser(kShellFolders, "Programs", "");
    src.SetUser(kUserShellFolders, "Programs", "R:\\UserPrograms");
    // An empty Shell Folders value wins, even though User Shell Folders holds a path.
    EXPECT_EQ(ProgramsFolderFrom(src), "");

    src.SetUser(kShellFolders, "Programs", "R:\\Programs");
    src.Unset("HKEY_LOCAL_MACHINE", kShellFolders, "Common Programs");
    // A missing Common Programs value falls back to the user's Programs folder, which is
    // R:\Programs again.
    EXPECT_EQ(CommonProgramsFolderFrom(src), "R:\\Programs");
}

// On platform 2, version 4.0 builds the folder under Common Programs with the (Common) name, and
// 5.0 and 5.1 use the plain name. Later, earlier and non-NT versions get nothing.
TEST_F(ShellFolders, AdminToolsWithoutShellOrValueDependOnTheWindowsVersion)
{
    src.shell.clear();
    src.Unset("HKEY_LOCAL_MACHINE", kShellFolders, "Common Administrative Tools");
    struct {
        OsVersionInfo os;
        const char* expected;
    } cases[] = {
        {{2, 4, 0}, "R:\\Common Programs\\Administrative Tools (Common)"},  // NT 4.0
        {{2, 5, 0}, "R:\\Common Programs\\Administrative Tools"},           // 2000
        {{2, 5, 1}, "R:\\Common Programs\\Administrative Tools"},           // XP
        {{2, 5, 2}, ""},                                                    // Server 2003
        {{2, 6, 1}, ""},
        {{2, 3, 51}, ""},
        {{1, 4, 10}, ""},  // Windows 98
        {{0, 0, 0}, ""},   // version unknown
    };
    for (const auto& c : cases) {
        src.os = c.os;
        EXPECT_EQ(CommonAdminToolsFolderFrom(src), c.expected)
            << c.os.platformId << "." << c.os.majorVersion << "." << c.os.minorVersion;
    }

    // No common Programs folder at all: nothing to put it under.
    src.os = OsVersionInfo{2, 5, 0};
    src.Unset("HKEY_LOCAL_MACHINE", kShellFolders, "Common Programs");
    src.Unset("HKEY_CURRENT_USER", kShellFolders, "Programs");
    src.Unset("HKEY_CURRENT_USER", kUserShellFolders, "Programs");
    // With all three Programs values gone, the common Programs folder is empty. So no
    // Administrative Tools path is built, even on 2000.
    EXPECT_EQ(CommonAdminToolsFolderFrom(src), "");
}

// A present Version is always the answer, even when it cannot be read. Only without it does IVer
// choose: 101 gives 4.40.308, 102 gives 4.40.520 and 103 gives 4.70.1155. Other codes, or Build
// alone, give 0.0.0.
TEST(IeVersionFromRegistryValues, VersionFirstThenTheOldCodes)
{
    using Opt = std::optional<std::string>;
    const Opt none;
    struct {
        Opt version, iver, build;
        IeVersion expected;
    } cases[] = {
        {Opt("6.0.2900.2180"), none, none, {6, 0, 2900}},
        {Opt("4.72.3110.8"), Opt("103"), none, {4, 72, 3110}},  // Version wins over IVer
        {Opt("5.5"), none, none, {5, 5, 0}},
        {Opt("garbage"), Opt("101"), none, {0, 0, 0}},  // a present Version is the answer
        {Opt(""), none, none, {0, 0, 0}},
        {none, Opt("101"), none, {4, 40, 308}},
        {none, Opt("102"), Opt("999"), {4, 40, 520}},
        {none, Opt("103"), none, {4, 70, 1155}},
        {none, Opt("103"), Opt("1300"), {4, 70, 1300}},
        {none, Opt("103"), Opt("x"), {4, 70, 1155}},
        {none, Opt("100"), none, {0, 0, 0}},
        {none, none, Opt("1300"), {0, 0, 0}},
    };
    // Build is used only under IVer 103, and only when it reads as a number. So with 102 the 999
    // is ignored, and with 103 and x the default 1155 stays.
    for (const auto& c : cases) {
        IeVersion v = IeVersionFromRegistryValues(c.version, c.iver, c.build);
        EXPECT_TRUE(v == c.expected) << c.version.value_or("-") << " / " << c.iver.value_or("-") << " -> "
                                     << v.majorVersion << "." << v.minorVersion << "." << v.build;
    }
}

// The numbers are read as the C runtime's scanf reads "%u.%u.%u" and "%u" in
// the Windows programs; the expected values were taken from it under Wine.
TEST(IeVersionFromRegistryValues, ReadsNumbersAsScanfDoes)
{
    // Each text is tried twice: as Version, read as three numbers, and as the Build of IVer 103,
    // read as one number. The build column therefore holds the first number read, for example 6
    // from 6.0.2900.2180.
    struct Case {
        const char* what;
        const char* text;
        IeVersion version;  // Version parsed with "%u.%u.%u"
        unsigned build;     // Build (IVer 103) parsed with "%u"; 1155 when it is not a number
    } cases[] = {
        {"four parts, the fourth ignored", "6.0.2900.2180", {6, 0, 2900}, 6},
        {"leading zeros", "007.0008.09", {7, 8, 9}, 7},
        {"trailing text", "7.8.9abc", {7, 8, 9}, 7},
        {"blanks before each number", " \t\n\v\f\r7. 8.\t9", {7, 8, 9}, 7},
        {"a blank before a dot ends it", "7 .8.9", {7, 0, 0}, 7},
        {"two dots", "7..9", {7, 0, 0}, 7},
        {"a dot without a number", "7.8.", {7, 8, 0}, 7},
        {"a comma is no dot", "5,1,1", {5, 0, 0}, 5},
        {"hex prefix is a 0 and text", "0x10.2.3", {0, 0, 0}, 0},
        {"exponent is text", "1e5.2.3", {1, 0, 0}, 1},
        {"plus signs", "+7.+8.+9", {7, 8, 9}, 7},
        {"minus wraps around", "-1.7.-1", {4294967295u, 7, 4294967295u}, 4294967295u},
        {"minus zero", "-0.-0.-0", {0, 0, 0}, 0},
        {"largest values", "4294967295.4294967295.4294967295", {4294967295u, 4294967295u, 4294967295u}, 4294967295u},
        {"too large reads as the largest", "4294967296.99999999999.12345678901234567890123",
         {4294967295u, 4294967295u, 4294967295u}, 4294967295u},
        {"minus of the largest", "-4294967295.-4294967296.-99999999999", {1, 1, 1}, 1},
        {"a sign alone", "+.1.2", {0, 0, 0}, 1155},
        {"a minus alone", "-", {0, 0, 0}, 1155},
        {"no number", "garbage", {0, 0, 0}, 1155},
        {"empty", "", {0, 0, 0}, 1155},
        {"no-break space is no blank", "\xA0" "5.1.1", {0, 0, 0}, 1155},
        {"next-line byte is no blank", "\x85" "3.1.1", {0, 0, 0}, 1155},
    };
    using Opt = std::optional<std::string>;
    for (const Case& c : cases) {
        // Unreadable parts of a present Version come out as 0. For example, 7 .8.9 stops at the
        // blank and gives 7.0.0.
        const IeVersion v = IeVersionFromRegistryValues(Opt(c.text), std::nullopt, std::nullopt);
        EXPECT_TRUE(v == c.version) << c.what << ": " << v.majorVersion << "." << v.minorVersion << "." << v.build;
        // A text with no leading number gives the default build 1155. Signed input wraps as
        // unsigned, for example -1 reads as 4294967295.
        const IeVersion old = IeVersionFromRegistryValues(std::nullopt, Opt("103"), Opt(c.text));
        EXPECT_TRUE(old == (IeVersion{4, 70, c.build})) << c.what << ": build " << old.build;
    }
}

}  // namespace
