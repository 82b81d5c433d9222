/*
 * Tests ComServerStep, the transaction step that registers a COM server library, together with the
 * RegisterComServer and UnregisterComServer calls it is built on. Each test copies the sample
 * configuration server into a scratch folder and runs the step through RunStep or OutputLines,
 * which capture its printed lines and exit code. It then checks the class key in the registry, the
 * uninstall token appended to the transaction, and whether the library is still mapped into the
 * process. Rollback is triggered by destroying the step while its transaction is uncommitted. The
 * parameterised suite walks the failure policy through unattended, -force and interactive runs.
 */
#include "transaction/ComServerStep.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <objbase.h>

#include <memory>

namespace {

using Lines = std::vector<std::string>;

// A DLL with neither registration entry point, built next to this test.
std::string DllWithoutEntryPoints()
{
    // GetModuleFileNameA returns the number of characters written, so the string holds just the
    // test executable's path; cutting at the last backslash leaves its folder.
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of('\\')) + "\\NoRegistrationEntries.dll";
}

// The sample configuration server, copied into a folder with a blank in its
// name; its start log goes to a folder of the test's own.
class ComServerStepTest : public ScratchDirTest {
protected:
    // The folder name holds a blank, so every expected line and token below also checks that such
    // a path is carried through intact. The class key is deleted first so that a registration left
    // by an earlier run cannot make RegisteredCfgManipServer pass on its own.
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        const std::string folder = Path("Corvane Vantrel");
        m_dll = folder + "\\VantrelCfgManip.dll";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(SampleProductFile("VantrelCfgManip.dll").c_str(), m_dll.c_str(), FALSE));
        // The sample server writes its start log under this folder, and Log() reads it back to see
        // which entry points ran.
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", Path("log").c_str());
        DeleteCfgManipClassKey();
    }
    // Both variables are cleared so that a refuse-load setting from one failure case cannot leak
    // into the next test, and the class key is removed so that no test depends on another's
    // registration.
    void TearDown() override
    {
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", nullptr);
        SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", nullptr);
        DeleteCfgManipClassKey();
        ScratchDirTest::TearDown();
    }
    std::string Log() const { return ReadFile(Path("log\\started.log")); }
    // GetModuleHandleA finds the library only while it is mapped into this process, so false shows
    // that the step freed it after calling its entry point.
    static bool Loaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

    std::string m_dll;
};

// The second expected line comes from the sample server's DllRegisterServer and carries this
// process's command line, so it shows that the entry point ran inside the test process. An exit
// code of -1 means the installation goes on.
TEST_F(ComServerStepTest, RegistersTheClassAndRemovesItOnRollback)
{
    // A token already in place shows that the step's -unregSvr token is appended after existing
    // ones, separated by a blank.
    transaction.AppendUninstallToken("\"-shareResWith=Lanterrow\"");
    std::unique_ptr<ComServerStep> step;
    Outcome created = RunStep([&] { step = std::make_unique<ComServerStep>(transaction, m_dll); });
    EXPECT_EQ(created.exitCode, -1);
    EXPECT_EQ(created.lines, (Lines{"Registering server " + m_dll, "VantrelCfgManip.dll: DllRegisterServer " +
                                                                       std::string(GetCommandLineA())}));
    EXPECT_TRUE(step->Done());
    EXPECT_TRUE(transaction.RollsBack());
    EXPECT_EQ(transaction.UninstallParam(), "\"-shareResWith=Lanterrow\" \"-unregSvr=" + m_dll + "\"");
    EXPECT_EQ(RegisteredCfgManipServer(), m_dll);
    EXPECT_FALSE(Loaded(m_dll)) << "the server stays loaded after its registration";

    // Destroying the step with the transaction still uncommitted runs its rollback, which
    // unregisters the server, removes the class key and frees the library again.
    Lines rollback = OutputLines([&] { step.reset(); });
    ASSERT_FALSE(rollback.empty());
    EXPECT_EQ(rollback[0], "Rollback: unregistering previously registered server " + m_dll);
    EXPECT_FALSE(CfgManipClassKeyExists());
    EXPECT_FALSE(Loaded(m_dll));
}

// Covers two ways rollback is skipped, a committed transaction and noRollback set in the
// parameters; in both the class key survives the step's destruction.
TEST_F(ComServerStepTest, CommittedOrNoRollbackClassStays)
{
    OutputLines([&] {
        Transaction committed(params);
        ComServerStep step(committed, m_dll);
        committed.Commit();
    });
    EXPECT_EQ(RegisteredCfgManipServer(), m_dll);
    // The key is deleted between the two halves so that the second check sees a fresh registration
    // and not the first one.
    DeleteCfgManipClassKey();

    params.noRollback = true;
    Lines lines = OutputLines([&] { ComServerStep step(transaction, m_dll); });
    EXPECT_EQ(RegisteredCfgManipServer(), m_dll);
    // Had rollback run, the start log would record DllUnregisterServer.
    EXPECT_EQ(Log().find("DllUnregisterServer"), std::string::npos);
}

// Registration fails because the file is absent, because the sample server refuses to initialise
// while VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD is set, or because the DLL exports no registration
// entry point.
enum class Cause { Missing, RefusesToLoad, LacksEntryPoint };

// answer is the reply BoxRecorder gives to any box that is shown; interactive and force are copied
// into the install parameters before the step runs.
struct FailureCase {
    const char* what;
    Cause cause;
    bool interactive;
    bool force;
    int answer;
    int exitCode;          // -1: the installation goes on
    const char* lastLine;  // %p stands for the path, %r for the reason; nullptr for none
};

// gtest calls this overload to print a parameter, so a failing case is named by its description
// rather than dumped as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class ComServerFailureTest : public ComServerStepTest, public ::testing::WithParamInterface<FailureCase> {};

// The reason is built from DescribeWindowsError of the error that each cause produces, for example
// ERROR_MOD_NOT_FOUND for a missing file. It must appear verbatim in the printed line, the box
// text and the rollback line.
TEST_P(ComServerFailureTest, FailurePolicy)
{
    const FailureCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    std::string path = m_dll, reason;
    switch (c.cause) {
    case Cause::Missing:
        path = Path("missing\\VantrelCfgManip.dll");
        reason = "LoadLibraryA() failed: " + DescribeWindowsError(ERROR_MOD_NOT_FOUND);
        break;
    case Cause::RefusesToLoad:
        SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", "1");
        reason = "LoadLibraryA() failed: " + DescribeWindowsError(ERROR_DLL_INIT_FAILED);
        break;
    case Cause::LacksEntryPoint:
        path = DllWithoutEntryPoints();
        reason = "GetProcAddress() failed: " + DescribeWindowsError(ERROR_PROC_NOT_FOUND);
        break;
    }

    BoxRecorder boxes(c.answer);
    std::unique_ptr<ComServerStep> step;
    Outcome outcome = RunStep([&] { step = std::make_unique<ComServerStep>(transaction, path); });
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    Lines expected{"Registering server " + path};
    if (c.lastLine)
        expected.push_back(FillTemplate(c.lastLine, {{"%p", path}, {"%r", reason}}));
    EXPECT_EQ(outcome.lines, expected) << c.what;
    // None of these libraries registers the class, so whatever the outcome the library must not
    // stay mapped and the class key must not exist.
    EXPECT_FALSE(Loaded(path)) << c.what << ": the library stays loaded";
    EXPECT_FALSE(CfgManipClassKeyExists()) << c.what;

    if (c.interactive) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, "Warning: server '" + path + "' registration failed.\nReason: " + reason +
                                           "\nDo you want to continue with the installation anyway?");
        EXPECT_EQ(boxes.boxes[0].caption, "Server Registration Failed");
        EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONWARNING | MB_YESNO));
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }

    // An exit code other than -1 means the step stopped the installation; it must not have
    // appended its token, and no rollback is checked.
    if (c.exitCode != -1) {
        EXPECT_EQ(transaction.UninstallParam(), "") << c.what << ": no token when the installation stops";
        return;
    }
    ASSERT_TRUE(step) << c.what;
    // An accepted failure still counts as done and leaves a token, so rollback tries the
    // unregistration and fails for the same reason as the registration.
    EXPECT_TRUE(step->Done()) << c.what << ": an accepted failure counts as registered";
    EXPECT_EQ(transaction.UninstallParam(), " \"-unregSvr=" + path + "\"") << c.what;
    // Clearing the recorder ensures that only a box shown by the rollback is counted below.
    boxes.boxes.clear();
    Lines rollback = OutputLines([&] { step.reset(); });
    EXPECT_EQ(rollback, (Lines{"Rollback: unregistering previously registered server " + path,
                               "Unregister server failed: " + reason}))
        << c.what;
    if (c.interactive) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text,
                  "Unable to unregister previously registered server '" + path + "'.\nReason: " + reason);
        EXPECT_EQ(boxes.boxes[0].caption, "Unregistering Server Failed");
        EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }
}

// Only -force or a Yes answer lets the installation go on (-1). Unattended runs without -force and
// a No answer stop with 111, each with its own last line. Interactive Yes prints no line beyond
// the first, because the box stands in for the warning.
INSTANTIATE_TEST_SUITE_P(
    Modes, ComServerFailureTest,
    ::testing::Values(
        FailureCase{"missing, unattended", Cause::Missing, false, false, 0, 111,
                    "Server %p registration failed: %r, aborting"},
        FailureCase{"missing, -force", Cause::Missing, false, true, 0, -1,
                    "Warning: server %p registration failed: %r"},
        FailureCase{"refuses to load, unattended", Cause::RefusesToLoad, false, false, 0, 111,
                    "Server %p registration failed: %r, aborting"},
        FailureCase{"refuses to load, interactive Yes", Cause::RefusesToLoad, true, false, IDYES, -1, nullptr},
        FailureCase{"lacks the entry point, unattended", Cause::LacksEntryPoint, false, false, 0, 111,
                    "Server %p registration failed: %r, aborting"},
        FailureCase{"lacks the entry point, -force", Cause::LacksEntryPoint, false, true, 0, -1,
                    "Warning: server %p registration failed: %r"},
        FailureCase{"lacks the entry point, interactive No", Cause::LacksEntryPoint, true, false, IDNO, 111,
                    "Installation canceled by user (server registration failed)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

// A server whose registration failed but was accepted may have registered
// part of itself: the rollback calls its DllUnregisterServer all the same.
TEST_F(ComServerStepTest, AcceptedFailureIsStillUndone)
{
    // The server is registered beforehand, so the class key exists. The forced failure must not
    // hide that registration, and the rollback must still remove the key through
    // DllUnregisterServer.
    RegisterComServer(m_dll);
    ASSERT_EQ(RegisteredCfgManipServer(), m_dll);
    params.force = true;
    SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", "1");
    std::unique_ptr<ComServerStep> step;
    Outcome outcome = RunStep([&] { step = std::make_unique<ComServerStep>(transaction, m_dll); });
    // The variable is cleared straight after the step so that the rollback's load of the server
    // succeeds and its DllUnregisterServer can run.
    SetEnvironmentVariableA("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", nullptr);
    ASSERT_EQ(outcome.exitCode, -1);
    ASSERT_EQ(outcome.lines.size(), 2u);
    // rfind at position 0 checks only that the line starts with this text, because the rest is the
    // system's message.
    EXPECT_EQ(outcome.lines[1].rfind("Warning: server " + m_dll + " registration failed: LoadLibraryA() failed: ", 0),
              0u)
        << outcome.lines[1];

    Lines rollback = OutputLines([&] { step.reset(); });
    ASSERT_FALSE(rollback.empty());
    EXPECT_EQ(rollback[0], "Rollback: unregistering previously registered server " + m_dll);
    EXPECT_FALSE(CfgManipClassKeyExists());
    EXPECT_NE(Log().find("DllUnregisterServer"), std::string::npos) << Log();
}

// OLE is initialised around each call and released again; a thread whose
// COM apartment was chosen before keeps it.
TEST_F(ComServerStepTest, CallsLeaveTheThreadsComStateAsTheyFoundIt)
{
    // On a thread without COM, S_OK from CoInitializeEx after the registration shows that OLE was
    // left uninitialised. With a multithreaded apartment chosen, S_FALSE after the unregistration
    // shows that the apartment is still in place. The two CoUninitialize calls balance the two
    // successful CoInitializeEx calls.
    OutputLines([&] { RegisterComServer(m_dll); });
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "OLE left initialised";
    OutputLines([&] { UnregisterComServer(m_dll); });
    EXPECT_FALSE(CfgManipClassKeyExists());
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the caller's COM was released";
    CoUninitialize();
    CoUninitialize();
}

// A missing export raises InstallError carrying the GetProcAddress reason, and the library must be
// freed before the exception leaves.
TEST_F(ComServerStepTest, UnregistrationFailuresThrowInstallErrorAndFreeTheLibrary)
{
    try {
        UnregisterComServer(DllWithoutEntryPoints());
        ADD_FAILURE() << "no exception";
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()), "GetProcAddress() failed: " + DescribeWindowsError(ERROR_PROC_NOT_FOUND));
    }
    EXPECT_FALSE(Loaded(DllWithoutEntryPoints()));
}

}  // namespace
