// The sample product that the installer's package carries by default: its
// programs and configuration COM server record how they were started (in a
// log outside their own folder), and the server and the COM server register
// themselves for real, which is what the installer's end-to-end tests read
// back. Run from a copy, so that the build's payload folder stays as built.
#include "tests/support/SampleProduct_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Copied into the test folder by SetUp and deleted by TearDown, so any file a test runs or loads
// from Path must be listed here.
const char* const kFiles[] = {"Vantrel.exe", "hostctrl.exe", "hoststgs.exe", "VantrelCfgManip.dll",
                              "readme.txt", "license.txt"};

class SamplePayload : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps concurrent test runs apart; the log folder is a sibling, outside
        // the program folder the programs run from.
        m_dir = std::string(temp) + "vantrel-sample-" + std::to_string(GetCurrentProcessId());
        m_logDir = m_dir + "-log";
        // CreateDirectoryA fails if the folder is already there, so a folder left behind by an
        // earlier run with the same id stops the test here.
        ASSERT_TRUE(CreateDirectoryA(m_dir.c_str(), nullptr));
        for (const char* name : kFiles)
            ASSERT_TRUE(CopyFileA(SampleProductFile(name).c_str(), Path(name).c_str(), FALSE)) << name;
        // Started children inherit this process's environment, and the DLL loaded into this
        // process reads the same variable, so both log into m_logDir.
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", m_logDir.c_str());
        // Removes any leftover registration of the COM class before the tests read it.
        DeleteCfgManipClassKey();
    }
    void TearDown() override
    {
        // Cleared first so that later tests in the same process see the default log folder again.
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", nullptr);
        // Services go before the files: the service entries point at the copied server.
        DeleteServicesUnder(m_dir);
        DeleteCfgManipClassKey();
        for (const char* name : kFiles)
            DeleteFileA(Path(name).c_str());
        RemoveDirectoryA(m_dir.c_str());
        // RemoveDirectoryA removes only empty folders, so the log file must go first.
        DeleteFileA((m_logDir + "\\started.log").c_str());
        RemoveDirectoryA(m_logDir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + "\\" + name; }
    std::string Log() const
    {
        // A missing log yields an empty string: the failed stream gives no characters.
        std::ifstream in(m_logDir + "\\started.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Starts the program; the caller waits for and closes the handle.
    HANDLE Start(const std::string& commandLine)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // CreateProcessA may write into the command line buffer, so it gets a mutable copy.
        std::string line = commandLine;
        // A null environment makes the child inherit the variables set with
        // SetEnvironmentVariableA in this process.
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start " << commandLine;
            return nullptr;
        }
        // Only the process handle is needed, to wait on and read its exit code.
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

    std::string m_dir, m_logDir;
};

TEST_F(SamplePayload, ProgramsRecordTheirCommandLineAndSucceed)
{
    std::string expected;
    for (const char* program : {"Vantrel.exe", "hostctrl.exe", "hoststgs.exe"}) {
        // The quoted argument with a blank shows the command line is logged as given, quotes and
        // all.
        std::string commandLine = "\"" + Path(program) + "\" -install -settingsFile=\"C:\\a b.vrs\"";
        EXPECT_EQ(Run(commandLine), 0u) << program;
        // Each start appends one line, the program's file name, a colon and its full command line,
        // ending in CR LF.
        expected += std::string(program) + ": " + commandLine + "\r\n";
    }
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(GetFileAttributesA(Path("started.log").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a log in the program's folder keeps an uninstalled folder from going";
}

// Without a log folder of its own, a program logs into the temporary folder,
// still outside its own folder.
TEST_F(SamplePayload, DefaultLogFolderIsInTheTemporaryFolder)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "VantrelSampleLog";
    const std::string log = folder + "\\started.log";
    std::string before;
    {
        std::ifstream in(log, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The content and the folder's presence are taken first so the machine can be restored after
    // the run.
    const bool existed = GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;

    // Unsetting the variable the fixture set makes the program fall back to its default folder.
    SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", nullptr);
    const std::string commandLine = "\"" + Path("hostctrl.exe") + "\" -FirstTime";
    EXPECT_EQ(Run(commandLine), 0u);
    std::string after;
    {
        std::ifstream in(log, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(after, before + "hostctrl.exe: " + commandLine + "\r\n");

    // The machine as it was.
    if (before.empty() && !existed) {
        DeleteFileA(log.c_str());
        RemoveDirectoryA(folder.c_str());
    } else {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << before;
    }
}

// The environment a failure-path test gives the installer, which passes it on.
class SampleInstallSteering : public SamplePayload {
protected:
    void SetUp() override
    {
        SamplePayload::SetUp();
        // Manual-reset, not signaled, and named so that the child can open them from the names
        // passed in its environment.
        m_ready = CreateEventA(nullptr, TRUE, FALSE, "VantrelSampleTest.Ready");
        m_gate = CreateEventA(nullptr, TRUE, FALSE, "VantrelSampleTest.Gate");
        // The exit code the install command is to end with, checked as 3 below.
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_EXIT", "3");
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_READY", "VantrelSampleTest.Ready");
        SetEnvironmentVariableA("VANTREL_SAMPLE_INSTALL_GATE", "VantrelSampleTest.Gate");
    }
    void TearDown() override
    {
        // Cleared before the base TearDown so later tests start without the steering.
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
    // The ready event must come while the server is still running.
    EXPECT_EQ(WaitForSingleObject(m_ready, 30000), WAIT_OBJECT_0);
    // Still running after 200 ms while the gate is closed shows it waits for the gate.
    EXPECT_EQ(WaitForSingleObject(server, 200), static_cast<DWORD>(WAIT_TIMEOUT)) << "did not wait for the gate";
    // Opening the gate lets the install command finish with its steered code.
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
    EXPECT_EQ(Run("\"" + Path("Vantrel.exe") + "\" /unregserver"), 0u);
    EXPECT_EQ(Run("\"" + Path("hostctrl.exe") + "\" -FirstTime"), 0u);
    // The manual-reset ready event is never signaled by these commands, so a zero wait times out.
    EXPECT_EQ(WaitForSingleObject(m_ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// The name the server's service gets in a folder: "Vantrel " and the folder,
// whose separators the service manager does not accept in names.
std::string ServiceNameFor(const std::string& folder)
{
    std::string name = "Vantrel " + folder;
    // Every backslash becomes '|': for a folder C:\T\s the name ends in "C:|T|s".
    for (char& c : name)
        if (c == '\\')
            c = '|';
    return name;
}

struct ServiceConfig {
    // False when the service manager, the service or its configuration cannot be read.
    bool exists = false;
    std::string binary, displayName;
    DWORD type = 0, start = 0;
};

ServiceConfig QueryService(const std::string& name)
{
    ServiceConfig config;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return config;
    if (SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG)) {
        // QueryServiceConfigA fails when its configuration does not fit the 8192 bytes, and exists
        // then stays false.
        std::vector<BYTE> buffer(8192);
        DWORD needed = 0;
        auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        if (QueryServiceConfigA(service, q, static_cast<DWORD>(buffer.size()), &needed)) {
            config.exists = true;
            // Null strings from the query read as empty.
            config.binary = q->lpBinaryPathName ? q->lpBinaryPathName : "";
            config.displayName = q->lpDisplayName ? q->lpDisplayName : "";
            config.type = q->dwServiceType;
            config.start = q->dwStartType;
        }
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return config;
}

TEST_F(SamplePayload, ServerRegistersAndDeletesARealServiceNamedAfterItsFolder)
{
    // The registered binary path must equal this quoted path exactly.
    const std::string server = "\"" + Path("Vantrel.exe") + "\"";
    const std::string name = ServiceNameFor(m_dir);
    // No service for this folder may exist beforehand, or the counts below would mislead.
    ASSERT_FALSE(QueryService(name).exists);

    EXPECT_EQ(Run(server + " -service"), 0u);
    ServiceConfig config = QueryService(name);
    ASSERT_TRUE(config.exists) << name;
    EXPECT_EQ(config.binary, server);
    EXPECT_EQ(config.displayName, "Corvane Vantrel sample server (" + m_dir + ")");
    EXPECT_EQ(config.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(config.start, static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(ServicesUnder(m_dir).size(), 1u);

    // Registering again is no failure: the registration is simply there.
    EXPECT_EQ(Run(server + " -service"), 0u);
    EXPECT_EQ(ServicesUnder(m_dir).size(), 1u);

    EXPECT_EQ(Run(server + " /unregserver"), 0u);
    EXPECT_FALSE(QueryService(name).exists);
    // Unregistering again finds nothing left to do: a removal cut short and
    // run a second time must be able to finish.
    EXPECT_EQ(Run(server + " /unregserver"), 0u);
    EXPECT_FALSE(QueryService(name).exists);
}

TEST_F(SamplePayload, ServersInTwoFoldersRegisterTwoServices)
{
    // A second folder nested inside the test folder, so its service name differs only by the
    // path's tail.
    const std::string other = m_dir + "\\Vantrel-Lab";
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    const std::string otherExe = other + "\\Vantrel.exe";
    ASSERT_TRUE(CopyFileA(Path("Vantrel.exe").c_str(), otherExe.c_str(), FALSE));

    EXPECT_EQ(Run("\"" + Path("Vantrel.exe") + "\" -service"), 0u);
    EXPECT_EQ(Run("\"" + otherExe + "\" -service"), 0u);
    EXPECT_TRUE(QueryService(ServiceNameFor(m_dir)).exists);
    EXPECT_TRUE(QueryService(ServiceNameFor(other)).exists);

    EXPECT_EQ(Run("\"" + otherExe + "\" /unregserver"), 0u);
    EXPECT_FALSE(QueryService(ServiceNameFor(other)).exists);
    EXPECT_TRUE(QueryService(ServiceNameFor(m_dir)).exists);

    // The nested copy and folder must go before TearDown, whose RemoveDirectoryA needs m_dir
    // empty.
    DeleteServicesUnder(m_dir);
    DeleteFileA(otherExe.c_str());
    RemoveDirectoryA(other.c_str());
}

TEST_F(SamplePayload, ServiceRegistrationCanBeMadeToFail)
{
    // Steers the server to exit with 1 on -service; cleared right after so it touches no other
    // run.
    SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", "1");
    DWORD code = Run("\"" + Path("Vantrel.exe") + "\" -service");
    SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", nullptr);
    EXPECT_EQ(code, 1u);
    // A failed registration must leave no service behind for the folder.
    EXPECT_TRUE(ServicesUnder(m_dir).empty());
}

// A REG_SZ value under HKEY_LOCAL_MACHINE; "<none>" when there is none.
std::string MachineString(const char* subkey, const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<none>";
    char data[512] = {};
    // One byte short of the buffer, so the zero-filled buffer keeps a terminator even when the
    // value fills it.
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : std::string("<none>");
}

TEST_F(SamplePayload, ComServerRegistersItsClassAndRemovesIt)
{
    const std::string dllPath = Path("VantrelCfgManip.dll");
    // Loaded into the test process, so the DLL logs this process's command line as its host.
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    ASSERT_NE(dll, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    Entry reg = reinterpret_cast<Entry>(GetProcAddress(dll, "DllRegisterServer"));
    Entry unreg = reinterpret_cast<Entry>(GetProcAddress(dll, "DllUnregisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);

    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(RegisteredCfgManipServer(), dllPath);
    EXPECT_EQ(MachineString(VANTREL_CFGMANIP_CLASS_KEY, nullptr), "Corvane Vantrel configuration manipulator");
    // The macro and the literal join at compile time into one key path.
    EXPECT_EQ(MachineString(VANTREL_CFGMANIP_CLASS_KEY "\\InprocServer32", "ThreadingModel"), "Apartment");

    EXPECT_EQ(unreg(), S_OK);
    EXPECT_FALSE(CfgManipClassKeyExists());
    EXPECT_EQ(unreg(), S_OK) << "a class that is not registered is no failure";
    FreeLibrary(dll);

    // Three lines in call order: one register and two unregisters.
    std::string log = Log();
    std::string host = GetCommandLineA();
    EXPECT_EQ(log, "VantrelCfgManip.dll: DllRegisterServer " + host + "\r\n" +
                       "VantrelCfgManip.dll: DllUnregisterServer " + host + "\r\n" +
                       "VantrelCfgManip.dll: DllUnregisterServer " + host + "\r\n");
}

TEST_F(SamplePayload, ComServerCanBeMadeToRefuseLoading)
{
    SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", "1");
    HMODULE dll = LoadLibraryA(Path("VantrelCfgManip.dll").c_str());
    // Read before SetEnvironmentVariableA, which may change the last error.
    DWORD error = GetLastError();
    SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", nullptr);
    EXPECT_EQ(dll, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    if (dll)
        FreeLibrary(dll);
}

}  // namespace
