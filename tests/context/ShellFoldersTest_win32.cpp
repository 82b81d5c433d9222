// The special folders and the Internet Explorer version against the real
// shell and registry of the test prefix. Registry values changed here are
// put back afterwards.
#include "context/ShellFolders.h"

#include "RiRavLib/Registry.h"
#include "tests/support/ScopedRegistryValue_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace {

// True only when the path exists and is a directory, since INVALID_FILE_ATTRIBUTES marks a path
// that could not be found.
bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The Internet Explorer version values and ProgramFilesDir live under these keys, and the tests
// rewrite them for a scope at a time.
const char kIeKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer";
const char kCurrentVersion[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(ShellFoldersWin32, FoldersOfTheRunningSystemExist)
{
    // The test prefix's Program Files folder is expected at the default location.
    EXPECT_EQ(GetProgramFilesFolder(), "C:\\Program Files");
    for (const std::string& folder : {GetProgramsFolder(), GetCommonProgramsFolder()}) {
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(IsDirectory(folder)) << folder;
    }
    std::string adminTools = GetCommonAdminToolsFolder();
    // The administrative tools folder may be empty, so it is checked for existence only when one
    // is returned.
    if (!adminTools.empty())
        EXPECT_TRUE(IsDirectory(adminTools)) << adminTools;
}

TEST(ShellFoldersWin32, InternetExplorerVersionFromEachRegistryForm)
{
    struct {
        std::optional<std::string> version, iver, build;
        IeVersion expected;
    } cases[] = {
        {std::string("6.0.2900.2180"), std::nullopt, std::nullopt, {6, 0, 2900}},
        {std::nullopt, std::string("103"), std::string("1300"), {4, 70, 1300}},
        {std::nullopt, std::string("101"), std::nullopt, {4, 40, 308}},
        {std::nullopt, std::nullopt, std::nullopt, {0, 0, 0}},
    };
    // The three values are set for one case and put back when the loop body ends, so each case
    // starts from the same registry.
    for (const auto& c : cases) {
        ScopedRegistryValue version(kIeKey, "Version", c.version);
        ScopedRegistryValue iver(kIeKey, "IVer", c.iver);
        ScopedRegistryValue build(kIeKey, "Build", c.build);
        // Reads the real registry. The expected versions match what IeVersionFromRegistryValues
        // gives for the same values.
        IeVersion v = ReadInternetExplorerVersion();
        EXPECT_TRUE(v == c.expected) << v.majorVersion << "." << v.minorVersion << "." << v.build;
    }
}

// A system whose Internet Explorer predates the shell function.
class OldShellSource : public SystemFolderSource {
public:
    int shellCalls = 0;
    // 4.70.1300 is below 4.71.1712, so the lookups should skip the shell. ShellFolder still calls
    // through so that any call would be both counted and answered.
    IeVersion InternetExplorerVersion() override { return IeVersion{4, 70, 1300}; }
    std::optional<std::string> ShellFolder(SpecialFolderId folder) override
    {
        ++shellCalls;
        return SystemFolderSource::ShellFolder(folder);
    }
};

TEST(ShellFoldersWin32, OldShellTakesProgramFilesFromTheRegistry)
{
    OldShellSource source;
    {
        ScopedRegistryValue dir(kCurrentVersion, "ProgramFilesDir", std::string("C:\\Vantrel Test Programs"));
        // While ProgramFilesDir is set, the registry path is the answer.
        EXPECT_EQ(ProgramFilesFolderFrom(source), "C:\\Vantrel Test Programs");
    }
    {
        ScopedRegistryValue dir(kCurrentVersion, "ProgramFilesDir", std::nullopt);
        // With the value absent, the lookup falls to the fixed default.
        EXPECT_EQ(ProgramFilesFolderFrom(source), "C:\\Program Files");
    }
    // No lookup reached the shell, even though the real one would have answered.
    EXPECT_EQ(source.shellCalls, 0);
}

// What ShellFolderProbe prints, by name. windowsVersion, when given, is the
// version Wine reports to the probe alone ("nt40", "win2k", ...).
std::map<std::string, std::string> RunProbe(const char* windowsVersion = nullptr)
{
    const char kAppDefaults[] = "HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\ShellFolderProbe.exe";
    // An open that throws counts as a key that does not exist yet. Only a key this function
    // creates is deleted again afterwards.
    bool keyExisted = true;
    try {
        RegistryKey key;
        key.OpenKey(kAppDefaults, KEY_READ);
    } catch (const std::exception&) {
        keyExisted = false;
    }
    // Held in an optional so the Version value is set only when a version is asked for, and can be
    // put back before the key is deleted.
    std::optional<ScopedRegistryValue> version;
    if (windowsVersion)
        version.emplace(kAppDefaults, "Version", std::string(windowsVersion));

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // The probe's standard output and standard error both go into one inheritable pipe. The read
    // end is made non-inheritable, so the child holds only the write end.
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string commandLine = std::string("\"") + SHELL_FOLDER_PROBE_EXE + "\"";
    const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The parent's copy of the write end is closed right after the start. ReadFile then sees the
    // end of the pipe once the probe exits, and the read loop ends.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        // Reads until ReadFile fails or returns no bytes, which happens once the child's write end
        // is closed.
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
            output.append(buffer, read);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    EXPECT_TRUE(started) << SHELL_FOLDER_PROBE_EXE;
    // Puts the Version value back first, then deletes the key only when this run created it for a
    // version.
    version.reset();
    if (!keyExisted && windowsVersion)
        DeleteKey(kAppDefaults, true);

    // Each NAME=value line becomes a map entry, with a CR before the LF dropped. Lines without =
    // are skipped, and a later line with the same name replaces the earlier one.
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

const char kShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kUserShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const std::string kMachineShellFolders = std::string("HKEY_LOCAL_MACHINE\\") + kShellFolders;
const std::string kUserShell = std::string("HKEY_CURRENT_USER\\") + kShellFolders;
const std::string kUserUserShell = std::string("HKEY_CURRENT_USER\\") + kUserShellFolders;

// A system whose Internet Explorer (4.70.1300) predates the shell function,
// with every registry source of the folders set to a path of the test's own,
// so that an answer of the shell would show.
class OldInternetExplorer : public ::testing::Test {
protected:
    // Members are set in order and put back in reverse order when each test's fixture is
    // destroyed.
    ScopedRegistryValue ieVersion{kIeKey, "Version", std::string("4.70.1300")};
    ScopedRegistryValue programFiles{kCurrentVersion, "ProgramFilesDir", std::string("C:\\Vantrel PF")};
    ScopedRegistryValue programs{kUserShell, "Programs", std::string("C:\\Vantrel Programs")};
    ScopedRegistryValue userPrograms{kUserUserShell, "Programs", std::string("C:\\Vantrel User Programs")};
    ScopedRegistryValue commonPrograms{kMachineShellFolders, "Common Programs", std::string("C:\\Vantrel Common")};
    ScopedRegistryValue adminTools{kMachineShellFolders, "Common Administrative Tools",
                                   std::string("C:\\Vantrel Admin")};
};

TEST_F(OldInternetExplorer, EveryFolderComesFromTheRegistry)
{
    std::map<std::string, std::string> probe = RunProbe();
    // The probe reports the version it read from the registry, here 4.70.1300.
    EXPECT_EQ(probe["InternetExplorer"], "4.70.1300");
    EXPECT_EQ(probe["ProgramFiles"], "C:\\Vantrel PF");
    EXPECT_EQ(probe["Programs"], "C:\\Vantrel Programs");
    EXPECT_EQ(probe["CommonPrograms"], "C:\\Vantrel Common");
    EXPECT_EQ(probe["CommonAdminTools"], "C:\\Vantrel Admin");
}

TEST_F(OldInternetExplorer, MissingValuesFallBackInOrder)
{
    // With these values removed, ProgramFiles falls to the default and Programs to User Shell
    // Folders. CommonPrograms falls to the user's Programs folder, which is that same path.
    ScopedRegistryValue noProgramFiles{kCurrentVersion, "ProgramFilesDir", std::nullopt};
    ScopedRegistryValue noPrograms{kUserShell, "Programs", std::nullopt};
    ScopedRegistryValue noCommon{kMachineShellFolders, "Common Programs", std::nullopt};
    std::map<std::string, std::string> probe = RunProbe();
    EXPECT_EQ(probe["ProgramFiles"], "C:\\Program Files");
    EXPECT_EQ(probe["Programs"], "C:\\Vantrel User Programs");
    EXPECT_EQ(probe["CommonPrograms"], "C:\\Vantrel User Programs");
    {
        // With User Shell Folders also gone, there is no Programs folder at all, so CommonPrograms
        // is empty as well.
        ScopedRegistryValue noUserPrograms{kUserUserShell, "Programs", std::nullopt};
        probe = RunProbe();
        EXPECT_EQ(probe["Programs"], "");
        EXPECT_EQ(probe["CommonPrograms"], "");
    }
}

TEST_F(OldInternetExplorer, EmptyValueIsAnAnswerOfItsOwn)
{
    ScopedRegistryValue emptyProgramFiles{kCurrentVersion, "ProgramFilesDir", std::string("")};
    ScopedRegistryValue emptyPrograms{kUserShell, "Programs", std::string("")};
    ScopedRegistryValue emptyAdmin{kMachineShellFolders, "Common Administrative Tools", std::string("")};
    std::map<std::string, std::string> probe = RunProbe();
    // The probe must print the name even when its value is empty, so an empty answer can be told
    // from a missing one.
    ASSERT_EQ(probe.count("ProgramFiles"), 1u);
    EXPECT_EQ(probe["ProgramFiles"], "");
    EXPECT_EQ(probe["Programs"], "") << "the user value must not be consulted";
    EXPECT_EQ(probe["CommonAdminTools"], "");
}

// Without the shell and without the "Common Administrative Tools" value, the
// folder depends on the Windows version: under the common Programs folder on
// NT 4.0, 2000 and XP, each by its own name; nowhere on Server 2003.
TEST_F(OldInternetExplorer, AdministrativeToolsFollowTheWindowsVersion)
{
    ScopedRegistryValue noAdmin{kMachineShellFolders, "Common Administrative Tools", std::nullopt};
    const struct {
        const char* wine;
        const char* windows;
        const char* expected;
    } cases[] = {
        {"nt40", "2.4.0", "C:\\Vantrel Common\\Administrative Tools (Common)"},
        {"win2k", "2.5.0", "C:\\Vantrel Common\\Administrative Tools"},
        {"winxp", "2.5.1", "C:\\Vantrel Common\\Administrative Tools"},
        {"win2003", "2.5.2", ""},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> probe = RunProbe(c.wine);
        // The Windows version the probe saw is asserted first, because a wrong version would make
        // the folder expectation meaningless.
        ASSERT_EQ(probe["Windows"], c.windows) << c.wine;
        EXPECT_EQ(probe["CommonAdminTools"], c.expected) << c.wine;
        ASSERT_EQ(probe.count("CommonAdminTools"), 1u) << c.wine;
    }
}

}  // namespace
