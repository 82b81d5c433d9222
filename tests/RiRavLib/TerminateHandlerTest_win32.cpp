// A program of the support library that ends in std::terminate without a
// handler of its own reports on standard error and ends through abort()
// with exit code 3, the type named as the compiler records it. The program
// runs as a child; its standard error comes through a pipe.
#include "RiRavLib/TerminateHandler.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
    bool started = false;
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// Reads one pipe to its end on a thread of its own, so that neither pipe of
// the child can fill up while the other is read.
DWORD WINAPI Drain(void* parameter)
{
    auto* pipe = static_cast<std::pair<HANDLE, std::string*>*>(parameter);
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(pipe->first, buffer, sizeof buffer, &read, nullptr) && read > 0)
        pipe->second->append(buffer, read);
    return 0;
}

Outcome RunVictim(const std::string& mode)
{
    Outcome outcome;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0))
        return outcome;
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::string commandLine = std::string("\"") + TERMINATE_VICTIM_EXE + "\" " + mode;
    PROCESS_INFORMATION info = {};
    outcome.started =
        CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info) != 0;
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    std::pair<HANDLE, std::string*> outPipe(outRead, &outcome.out), errPipe(errRead, &outcome.err);
    HANDLE outReader = CreateThread(nullptr, 0, &Drain, &outPipe, 0, nullptr);
    Drain(&errPipe);
    WaitForSingleObject(outReader, INFINITE);
    CloseHandle(outReader);
    CloseHandle(outRead);
    CloseHandle(errRead);
    if (!outcome.started)
        return outcome;
    CloseHandle(info.hThread);
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &outcome.exitCode);
    else
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return outcome;
}

TEST(TerminateHandler, ReportsOnStandardErrorAndAborts)
{
    struct Case {
        const char* mode;
        const char* report;  // standard error starts with it (the C runtime's abort may add its own line)
    } cases[] = {
        {"int", "terminate called after throwing an instance of 'i'\r\n"},
        {"install-error",
         "terminate called after throwing an instance of '12InstallError'\r\n"
         "  what():  the site's key is gone\r\n"},
        {"runtime-error",
         "terminate called after throwing an instance of 'St13runtime_error'\r\n"
         "  what():  boom\r\n"},
        {"no-exception", "terminate called without an active exception\r\n"},
        {"throwing-what",
         "terminate called after throwing an instance of 'N12_GLOBAL__N_112ThrowingWhatE'\r\n"
         "  what():  terminate called recursively\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Outcome outcome = RunVictim(c.mode);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitCode, 3UL);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.substr(0, std::string(c.report).size()), c.report) << outcome.err;
    }
}

}  // namespace
