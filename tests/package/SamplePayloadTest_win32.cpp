// The sample product that the installer's package carries by default: its
// programs and configuration COM server record how they were started, which
// is what the installer's end-to-end tests read back. Run from a copy, so
// the build's payload folder gets no log.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string PayloadDir()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    for (int i = 0; i < 3; ++i)  // <build>\tests\package\this.exe
        dir = dir.substr(0, dir.find_last_of('\\'));
    return dir + "\\payload";
}

const char* const kFiles[] = {"Vantrel.exe", "hostctrl.exe", "hoststgs.exe", "VantrelCfgManip.dll",
                              "readme.txt", "license.txt"};

class SamplePayload : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_dir = std::string(temp) + "vantrel-sample-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(m_dir.c_str(), nullptr));
        for (const char* name : kFiles)
            ASSERT_TRUE(CopyFileA((PayloadDir() + "\\" + name).c_str(), Path(name).c_str(), FALSE)) << name;
    }
    void TearDown() override
    {
        for (const char* name : kFiles)
            DeleteFileA(Path(name).c_str());
        DeleteFileA(Path("started.log").c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + "\\" + name; }
    std::string Log() const
    {
        std::ifstream in(Path("started.log"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Starts the program; the caller waits for and closes the handle.
    HANDLE Start(const std::string& commandLine)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string line = commandLine;
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start " << commandLine;
            return nullptr;
        }
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }
    DWORD Run(const std::string& commandLine)
    {
        HANDLE process = Start(commandLine);
        if (!process)
            return 0xFFFFFFFF;
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0xFFFFFFFF;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return code;
    }

    std::string m_dir;
};

TEST_F(SamplePayload, ProgramsRecordTheirCommandLineAndSucceed)
{
    std::string expected;
    for (const char* program : {"Vantrel.exe", "hostctrl.exe", "hoststgs.exe"}) {
        std::string commandLine = "\"" + Path(program) + "\" -install -settingsFile=\"C:\\a b.vrs\"";
        EXPECT_EQ(Run(commandLine), 0u) << program;
        expected += std::string(program) + ": " + commandLine + "\r\n";
    }
    EXPECT_EQ(Log(), expected);
}

// The environment a failure-path test gives the installer, which passes it on.
class SampleInstallSteering : public SamplePayload {
protected:
    void SetUp() override
    {
        SamplePayload::SetUp();
        m_ready = CreateEventA(nullptr, TRUE, FALSE, "VantrelSampleTest.Ready");
        m_gate = CreateEventA(nullptr, TRUE, FALSE, "VantrelSampleTest.Gate");
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_EXIT", "3");
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_READY", "VantrelSampleTest.Ready");
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_GATE", "VantrelSampleTest.Gate");
    }
    void TearDown() override
    {
        for (const char* name :
             {"VANTREL_SAMPLE_INSTALL_EXIT", "VANTREL_SAMPLE_INSTALL_READY", "VANTREL_SAMPLE_INSTALL_GATE"})
            SetEnvironmentVariableA(name, nullptr);
        CloseHandle(m_ready);
        CloseHandle(m_gate);
        SamplePayload::TearDown();
    }
    HANDLE m_ready = nullptr;
    HANDLE m_gate = nullptr;
};

TEST_F(SampleInstallSteering, InstallCommandSignalsWaitsForTheGateAndEndsWithTheGivenCode)
{
    HANDLE server = Start("\"" + Path("Vantrel.exe") + "\" -install -force");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(WaitForSingleObject(m_ready, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(server, 200), static_cast<DWORD>(WAIT_TIMEOUT)) << "did not wait for the gate";
    SetEvent(m_gate);
    EXPECT_EQ(WaitForSingleObject(server, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(server, &code);
    CloseHandle(server);
    EXPECT_EQ(code, 3u);
}

TEST_F(SampleInstallSteering, OtherCommandsIgnoreTheSteering)
{
    EXPECT_EQ(Run("\"" + Path("Vantrel.exe") + "\" -service"), 0u);
    EXPECT_EQ(Run("\"" + Path("hostctrl.exe") + "\" -FirstTime"), 0u);
    EXPECT_EQ(WaitForSingleObject(m_ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(SamplePayload, ComServerExportsRegistrationEntryPointsByPlainName)
{
    HMODULE dll = LoadLibraryA(Path("VantrelCfgManip.dll").c_str());
    ASSERT_NE(dll, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    Entry reg = reinterpret_cast<Entry>(GetProcAddress(dll, "DllRegisterServer"));
    Entry unreg = reinterpret_cast<Entry>(GetProcAddress(dll, "DllUnregisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(unreg(), S_OK);
    FreeLibrary(dll);

    std::string log = Log();
    std::string host = GetCommandLineA();
    EXPECT_EQ(log, "VantrelCfgManip.dll: DllRegisterServer " + host + "\r\n" +
                       "VantrelCfgManip.dll: DllUnregisterServer " + host + "\r\n");
}

}  // namespace
