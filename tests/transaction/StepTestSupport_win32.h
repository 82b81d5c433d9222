// What the Windows tests of the steps share: a scratch directory of their
// own, the lines a step prints, the boxes it shows, and the pending
// deletions at reboot.
#pragma once

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Registry.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"
#include "transaction/Transaction.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

// An expected line written as a template: each marker ("%p", "%r", ...) is
// replaced by its text where it stands.
inline std::string FillTemplate(std::string line,
                                std::initializer_list<std::pair<const char*, std::string>> markers)
{
    for (const auto& marker : markers) {
        const size_t at = line.find(marker.first);
        if (at != std::string::npos)
            line.replace(at, std::string(marker.first).size(), marker.second);
    }
    return line;
}

struct RecordedBox {
    std::string text, caption;
    unsigned int style;
};

// Records every box and answers it with `answer`.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = 0)
        : answer(answer),
          m_scope([this](const std::string& text, const std::string& caption, unsigned int style) {
              boxes.push_back({text, caption, style});
              return this->answer;
          })
    {
    }
    int answer;
    std::vector<RecordedBox> boxes;

private:
    ScopedMessageBoxHandler m_scope;
};

// Standard output of a piece of code, as lines without their line feeds.
inline std::vector<std::string> OutputLines(const std::function<void()>& code)
{
    ::testing::internal::CaptureStdout();
    try {
        code();
    } catch (...) {
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    std::istringstream in(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The exit code a piece of code ends with (-1 when it returns), and its lines.
struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;
};

inline Outcome RunStep(const std::function<void()>& code)
{
    Outcome outcome;
    outcome.lines = OutputLines([&] {
        try {
            code();
        } catch (const SilentExit& e) {
            outcome.exitCode = e.exitCode;
        }
    });
    return outcome;
}

// A fresh directory under the temporary folder, removed with everything in
// it at the end; the parameters and the transaction of the steps, fresh for
// each test.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH + 1];
        GetTempPathA(sizeof temp, temp);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::string(temp) + "vantrel-steps-" + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(GetCurrentProcessId());
        for (char& c : m_dir)
            if (c == '/')
                c = '_';
        RemoveTree(m_dir);
        ASSERT_TRUE(CreateDirectoryA(m_dir.c_str(), nullptr)) << m_dir;
    }
    void TearDown() override { RemoveTree(m_dir); }

    InstallParams params;
    Transaction transaction{params};

    std::string Path(const std::string& name) const { return m_dir + "\\" + name; }
    const std::string& Dir() const { return m_dir; }

    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static void WriteFile(const std::string& path, const std::string& content)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(h);
    }
    static std::string ReadFile(const std::string& path)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";
        std::string content;
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0)
            content.append(buffer, read);
        CloseHandle(h);
        return content;
    }
    static void RemoveTree(const std::string& path)
    {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string name = data.cFileName;
                if (name == "." || name == "..")
                    continue;
                std::string child = path + "\\" + name;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(child);
                else
                    DeleteFileA(child.c_str());
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        RemoveDirectoryA(path.c_str());
    }

private:
    std::string m_dir;
};

const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// A list that an earlier cancellation left empty is stored as two zero bytes;
// MoveFileEx appends after the first of them, and the pairs of the new list
// start one string late. Tests that schedule through MoveFileEx themselves
// start from no list at all.
inline void RemoveEmptyPendingList()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size <= 2)
        RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
}

// The sources of the deletions pending at reboot ("\??\" + path).
inline std::vector<std::string> PendingDeletions()
{
    std::vector<std::string> sources;
    try {
        std::vector<std::string> list =
            ReadMultiString(HKEY_LOCAL_MACHINE, kSessionManagerKey, "PendingFileRenameOperations");
        for (size_t i = 0; i + 1 < list.size(); i += 2)
            if (list[i + 1].empty())
                sources.push_back(list[i]);
    } catch (const std::exception&) {
    }
    return sources;
}

inline bool IsPendingDeletion(const std::string& path)
{
    for (const std::string& source : PendingDeletions()) {
        std::string s = source.rfind("\\??\\", 0) == 0 ? source.substr(4) : source;
        if (lstrcmpiA(s.c_str(), path.c_str()) == 0)
            return true;
    }
    return false;
}
