// The special folders and the Internet Explorer version against the real
// shell and registry of the test prefix. Registry values changed here are
// put back afterwards.
#include "context/ShellFolders.h"

#include "RiRavLib/Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace {

bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> TryRead(const std::string& path, const std::string& value)
{
    try {
        return ReadString(path, value, false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Sets or removes a string value for the life of the object.
class ValueOverride {
public:
    ValueOverride(std::string path, std::string value, std::optional<std::string> data)
        : m_path(std::move(path)), m_value(std::move(value)), m_saved(TryRead(m_path, m_value))
    {
        Set(data);
    }
    ~ValueOverride() { Set(m_saved); }

private:
    void Set(const std::optional<std::string>& data)
    {
        if (data) {
            WriteString(m_path, m_value, *data, false);
        } else {
            RegistryKey key;
            key.OpenKey(m_path, KEY_SET_VALUE);
            if (TryRead(m_path, m_value))
                key.DeleteValue(m_value);
        }
    }
    std::string m_path, m_value;
    std::optional<std::string> m_saved;
};

const char kIeKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer";
const char kCurrentVersion[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(ShellFoldersWin32, FoldersOfTheRunningSystemExist)
{
    EXPECT_EQ(GetProgramFilesFolder(), "C:\\Program Files");
    for (const std::string& folder : {GetProgramsFolder(), GetCommonProgramsFolder()}) {
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(IsDirectory(folder)) << folder;
    }
    std::string adminTools = GetCommonAdminToolsFolder();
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
    for (const auto& c : cases) {
        ValueOverride version(kIeKey, "Version", c.version);
        ValueOverride iver(kIeKey, "IVer", c.iver);
        ValueOverride build(kIeKey, "Build", c.build);
        IeVersion v = ReadInternetExplorerVersion();
        EXPECT_TRUE(v == c.expected) << v.majorVersion << "." << v.minorVersion << "." << v.build;
    }
}

// A system whose Internet Explorer predates the shell function.
class OldShellSource : public SystemFolderSource {
public:
    int shellCalls = 0;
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
        ValueOverride dir(kCurrentVersion, "ProgramFilesDir", std::string("C:\\Vantrel Test Programs"));
        EXPECT_EQ(ProgramFilesFolderFrom(source), "C:\\Vantrel Test Programs");
    }
    {
        ValueOverride dir(kCurrentVersion, "ProgramFilesDir", std::nullopt);
        EXPECT_EQ(ProgramFilesFolderFrom(source), "C:\\Program Files");
    }
    EXPECT_EQ(source.shellCalls, 0);
}

}  // namespace
