// A failed internal check shows its box even in an unattended run and ends
// the process with exit code 34821. The misusing program runs as a child;
// BoxClicker reads the box and presses OK.
#include "RiRavLib/Assert.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds one started child process. When creation fails, process stays null, which the test checks.
struct Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
    HANDLE output = nullptr;  // read end of the child's standard output
};

Child Start(std::string commandLine)
{
    Child child;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    // If the pipe cannot be created, the child is returned with no process and the caller's
    // assertion stops the case.
    if (!CreatePipe(&child.output, &write, &inherit, 0))
        return child;
    // Only the write end is inherited, so the child cannot keep its own read end open.
    SetHandleInformation(child.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        child.process = info.hProcess;
        child.pid = info.dwProcessId;
    }
    // The parent's write end is closed so that ReadFile in Finish reaches end-of-file once every
    // process holding the write end has exited.
    CloseHandle(write);
    return child;
}

// Reads to the end of the output, then waits (bounded) for the exit code.
std::string Finish(Child& child, DWORD& exitCode)
{
    std::string text;
    char buffer[512];
    DWORD read = 0;
    // Reads until ReadFile fails or returns 0 bytes, which happens once the child's write end is
    // closed.
    while (ReadFile(child.output, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(child.output);
    // 0xFFFFFFFF is left in place when the child does not exit within 60 s; the child is then
    // terminated.
    exitCode = 0xFFFFFFFF;
    if (WaitForSingleObject(child.process, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(child.process, &exitCode);
    else
        TerminateProcess(child.process, 1);
    CloseHandle(child.process);
    return text;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size check comes first, so the subtraction in compare cannot wrap around.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(AssertionFailed, ShowsTheBoxAndEndsWithItsExitCode)
{
    struct Case {
        const char* mode;
        const char* file;
        const char* expression;
        const char* line;  // nullptr: whatever line the check sits on
    } cases[] = {
        {"datavect-index", "RiRavLib/datavect", "!af_ && i<s_", nullptr},
        {"string-substring", "RiRavLib/RiRavString", "off + extend <= str.size() + 1", nullptr},
        {"second-load", "duriv/DllLoader", "!m_hDll", "7"},
        {"second-system-load", "duriv/DllLoader", "!m_hDll", "14"},
    };
    // The handler cuts the module path to 99 characters.
    const std::string module = std::string(ASSERTION_VICTIM_EXE).substr(0, 99);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The victim starts first, because the clicker needs its PID to find the right box.
        Child victim = Start(std::string("\"") + ASSERTION_VICTIM_EXE + "\" " + c.mode);
        ASSERT_NE(victim.process, nullptr);
        Child clicker = Start(std::string("\"") + BOX_CLICKER_EXE + "\" --pid=" + std::to_string(victim.pid) +
                              " --timeout=30 \"Assertion failed\" OK");
        ASSERT_NE(clicker.process, nullptr);

        DWORD clickerExit = 0;
        // The clicker is finished first: the victim cannot exit until its box is answered. The
        // clicker's output is taken as the box's text.
        std::string box = Finish(clicker, clickerExit);
        DWORD victimExit = 0;
        std::string victimOutput = Finish(victim, victimExit);

        EXPECT_EQ(clickerExit, 0UL) << "no box was answered";
        EXPECT_EQ(victimExit, kAssertionExitCode);
        EXPECT_EQ(victimOutput.find("survived"), std::string::npos);

        // Everything up to "line " is fixed, so the check is a prefix match; the line number is
        // checked separately below.
        std::string head = "Assertion failed in module '" + module + "', PID " + std::to_string(victim.pid) +
                           ", source file '" + c.file + "', line ";
        EXPECT_TRUE(StartsWith(box, head)) << box;
        std::string tail = std::string(":\r\n") + c.expression + "\r\nThe asserting thread will be terminated.\n";
        EXPECT_TRUE(EndsWith(box, tail)) << box;
        if (c.line)
            EXPECT_EQ(box.substr(head.size(), box.size() - head.size() - tail.size()), c.line) << box;
    }
}
