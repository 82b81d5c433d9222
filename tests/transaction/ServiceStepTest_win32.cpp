/*
 * Tests ServiceStep against a sample server copied into a scratch folder. Building the step runs
 * the executable with "-service" and records an "-unregSvc=" uninstall token. Destroying the step
 * while the transaction still rolls back runs "/unregserver". Environment variables read by the
 * sample server set its exit codes and the folder where it logs each command line it was started
 * with, so a test can make registration or unregistration fail and then check what ran. The
 * failure tests set interactive, force and a recorded box answer, then compare the exit code, the
 * printed lines and the box.
 */
#include "transaction/ServiceStep.h"

#include "RiRavLib/WinError.h"
#include "tests/support/SampleProduct_win32.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

// The sample server, copied into a folder with a blank in its name; its
// start log goes to a folder of the test's own, outside that folder.
class ServiceStepTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_folder = Path("Corvane Vantrel");
        m_exe = m_folder + "\\Vantrel.exe";
        ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(SampleProductFile("Vantrel.exe").c_str(), m_exe.c_str(), FALSE));
        // The child processes started with a null environment, as in RegisterDirectly, inherit
        // this variable from the test process, which is how the sample server finds the log
        // folder.
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", Path("log").c_str());
    }
    void TearDown() override
    {
        // Passing nullptr deletes each variable, so no exit code forced by one test leaks into the
        // next.
        SetEnvironmentVariableA("VANTREL_SAMPLE_LOG_DIR", nullptr);
        SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", nullptr);
        SetEnvironmentVariableA("VANTREL_SAMPLE_UNREG_EXIT", nullptr);
        // Services registered from under the scratch directory are removed before the base class
        // deletes the directory tree.
        DeleteServicesUnder(Dir());
        ScratchDirTest::TearDown();
    }

    // The installer's own lines: what the sample server prints is left out.
    static Lines StepLines(const Lines& lines)
    {
        // rfind with position 0 is a prefix test: "Vantrel.exe: \"...\" -service" is dropped,
        // while "Registering service ..." is kept.
        Lines own;
        for (const std::string& line : lines)
            if (line.rfind("Vantrel.exe: ", 0) != 0)
                own.push_back(line);
        return own;
    }
    // The tests compare the values of this map with the quoted executable path and count its
    // entries to see whether a registration exists.
    std::map<std::string, std::string> Services() const { return ServicesUnder(m_folder); }
    std::string Log() const { return ReadFile(Path("log\\started.log")); }
    // Registers the sample server without the step.
    void RegisterDirectly() const
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // The path is quoted because the folder name holds a blank; &line[0] gives CreateProcessA
        // the writable buffer it requires.
        std::string line = "\"" + m_exe + "\" -service";
        ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        WaitForSingleObject(pi.hProcess, INFINITE);
        // Starting at 1 means a failed GetExitCodeProcess leaves a nonzero code, so the assertion
        // below still fails.
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // The assertions come after both handles are closed, so an early return from a failed
        // ASSERT leaks neither.
        ASSERT_EQ(code, 0u);
        ASSERT_EQ(Services().size(), 1u);
    }

    std::string m_folder, m_exe;
};

TEST_F(ServiceStepTest, RegistersTheServiceAndRemovesItOnRollback)
{
    // A token already in place shows that the step appends its own after a blank instead of
    // replacing the parameter.
    transaction.AppendUninstallToken("\"-shareResWith=Lanterrow\"");
    std::unique_ptr<ServiceStep> step;
    Outcome created = RunStep([&] { step = std::make_unique<ServiceStep>(transaction, m_exe); });
    // An exit code of -1 means no SilentExit was thrown, so the installation would go on.
    EXPECT_EQ(created.exitCode, -1);
    EXPECT_EQ(StepLines(created.lines), Lines{"Registering service " + m_exe});
    EXPECT_TRUE(step->Done());
    EXPECT_TRUE(transaction.RollsBack());
    EXPECT_EQ(transaction.UninstallParam(), "\"-shareResWith=Lanterrow\" \"-unregSvc=" + m_exe + "\"");

    const auto services = Services();
    ASSERT_EQ(services.size(), 1u) << "no service of " << m_exe << " in the service control manager";
    EXPECT_EQ(services.begin()->second, "\"" + m_exe + "\"");

    // Resetting destroys the step while the transaction is uncommitted, which triggers the
    // unregistration.
    Lines rollback = OutputLines([&] { step.reset(); });
    EXPECT_EQ(StepLines(rollback), Lines{"Rollback: unregistering previously registered service " + m_exe});
    EXPECT_TRUE(Services().empty());
    // The log holds both runs of the server in order, which shows the rollback used the same
    // quoted path.
    EXPECT_EQ(Log(), "Vantrel.exe: \"" + m_exe + "\" -service\r\nVantrel.exe: \"" + m_exe + "\" /unregserver\r\n");
}

TEST_F(ServiceStepTest, CommittedOrNoRollbackServiceStays)
{
    Lines lines = OutputLines([&] {
        Transaction committed(params);
        ServiceStep step(committed, m_exe);
        committed.Commit();
    });
    EXPECT_EQ(StepLines(lines), Lines{"Registering service " + m_exe});
    EXPECT_EQ(Services().size(), 1u);

    // The fixture's transaction was built from params earlier; the expectations below rely on it
    // seeing noRollback when the step is destroyed.
    params.noRollback = true;
    lines = OutputLines([&] { ServiceStep step(transaction, m_exe); });
    EXPECT_EQ(StepLines(lines), Lines{"Registering service " + m_exe});
    EXPECT_EQ(Services().size(), 1u);
    EXPECT_EQ(Log().find("/unregserver"), std::string::npos);
}

enum class Cause { ExitsWithOne, CannotStart };

// answer is what the recorded box returns, IDYES or IDNO, and is unused when no box is expected;
// exitCode 110 is the abort code of a failed registration.
struct FailureCase {
    const char* what;
    Cause cause;
    bool interactive;
    bool force;
    int answer;
    int exitCode;          // -1: the installation goes on
    const char* lastLine;  // %p stands for the path, %r for the reason; nullptr for none
};

// Lets gtest print a failing parameter by its description rather than as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class ServiceFailureTest : public ServiceStepTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServiceFailureTest, FailurePolicy)
{
    const FailureCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    std::string reason;
    if (c.cause == Cause::ExitsWithOne) {
        SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", "1");
        // The server's exit code 1 is shown as eight hex digits, 0x00000001.
        reason = "Error code 0x00000001 received";
    } else {
        // With the executable gone, CreateProcess fails with ERROR_FILE_NOT_FOUND before any
        // server runs.
        ASSERT_TRUE(DeleteFileA(m_exe.c_str()));
        reason = "CreateProcess() failed: " + DescribeWindowsError(ERROR_FILE_NOT_FOUND);
    }

    BoxRecorder boxes(c.answer);
    std::unique_ptr<ServiceStep> step;
    // When the policy aborts, SilentExit leaves make_unique unfinished, so step stays null;
    // RunStep stores the exit code.
    Outcome outcome = RunStep([&] { step = std::make_unique<ServiceStep>(transaction, m_exe); });
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    Lines expected{"Registering service " + m_exe};
    if (c.lastLine)
        expected.push_back(FillTemplate(c.lastLine, {{"%p", m_exe}, {"%r", reason}}));
    EXPECT_EQ(StepLines(outcome.lines), expected) << c.what;
    // The token is present even after a failed registration, so an uninstall still tries to
    // unregister.
    EXPECT_EQ(transaction.UninstallParam(), " \"-unregSvc=" + m_exe + "\"")
        << c.what << ": the token goes in before the registration runs";

    // Interactive runs must show exactly one Yes/No warning whatever the answer; unattended runs
    // show none.
    if (c.interactive) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, "Warning: service '" + m_exe + "' registration failed.\n" + reason +
                                           "\nDo you want to continue with the installation anyway?\n");
        EXPECT_EQ(boxes.boxes[0].caption, "Service Registration Failed");
        EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONWARNING | MB_YESNO));
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }
    EXPECT_TRUE(Services().empty()) << c.what;

    // step exists only in the cases whose exit code is -1, where the failure was accepted and
    // Done() stays false.
    if (step) {
        EXPECT_FALSE(step->Done()) << c.what;
        Lines rollback = OutputLines([&] { step.reset(); });
        EXPECT_EQ(rollback, Lines{}) << c.what << ": an accepted failure is not undone";
    }
}

// Tests are named by index because each description holds blanks and commas, which gtest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServiceFailureTest,
    ::testing::Values(
        FailureCase{"exit 1, unattended", Cause::ExitsWithOne, false, false, 0, 110,
                    "Service %p registration failed: %r, aborting"},
        FailureCase{"exit 1, -force", Cause::ExitsWithOne, false, true, 0, -1,
                    "Warning: service %p registration failed: %r"},
        FailureCase{"exit 1, interactive Yes", Cause::ExitsWithOne, true, false, IDYES, -1, nullptr},
        FailureCase{"exit 1, interactive No", Cause::ExitsWithOne, true, false, IDNO, 110,
                    "Installation canceled by user (service registration failed)"},
        FailureCase{"cannot start, unattended", Cause::CannotStart, false, false, 0, 110,
                    "Service %p registration failed: %r, aborting"},
        FailureCase{"cannot start, -force", Cause::CannotStart, false, true, 0, -1,
                    "Warning: service %p registration failed: %r"},
        FailureCase{"cannot start, interactive Yes", Cause::CannotStart, true, false, IDYES, -1, nullptr}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

// A failed registration that was accepted runs no "/unregserver" on rollback:
// a service of the same name that was there before stays.
TEST_F(ServiceStepTest, AcceptedFailureIsNotUndone)
{
    // A service of the same name is registered first, so a wrong "/unregserver" on rollback would
    // remove it and be caught below.
    RegisterDirectly();
    params.force = true;
    SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", "1");
    std::unique_ptr<ServiceStep> step;
    Outcome outcome = RunStep([&] { step = std::make_unique<ServiceStep>(transaction, m_exe); });
    // The variable is cleared before the rollback so it cannot affect anything run afterwards.
    SetEnvironmentVariableA("VANTREL_SAMPLE_SERVICE_EXIT", nullptr);
    ASSERT_EQ(outcome.exitCode, -1);
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->Done());

    Lines rollback = OutputLines([&] { step.reset(); });
    EXPECT_EQ(rollback, Lines{});
    EXPECT_EQ(Services().size(), 1u);
    EXPECT_EQ(Log().find("/unregserver"), std::string::npos) << Log();
}

enum class Sabotage { UnregistrationRefused, ExecutableDeleted };

struct UndoFailureCase {
    const char* what;
    Sabotage sabotage;
    bool interactive;
};

void PrintTo(const UndoFailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class ServiceUndoFailureTest : public ServiceStepTest, public ::testing::WithParamInterface<UndoFailureCase> {};

TEST_P(ServiceUndoFailureTest, IsReportedAndNotThrown)
{
    const UndoFailureCase& c = GetParam();
    std::unique_ptr<ServiceStep> step;
    // The registration itself succeeds; only the undo is made to fail.
    OutputLines([&] { step = std::make_unique<ServiceStep>(transaction, m_exe); });
    ASSERT_TRUE(step->Done());
    std::string reason;
    if (c.sabotage == Sabotage::UnregistrationRefused) {
        // The sample server's /unregserver ends with a system error code.
        SetEnvironmentVariableA("VANTREL_SAMPLE_UNREG_EXIT", "1060");
        // 1060 in decimal is 0x424 in hex, so the reason reads 0x00000424.
        reason = "Error code 0x00000424 received";
    } else {
        ASSERT_TRUE(DeleteFileA(m_exe.c_str()));
        reason = "CreateProcess() failed: " + DescribeWindowsError(ERROR_FILE_NOT_FOUND);
    }

    // interactive is set only after registration, so any recorded box comes from the undo.
    params.interactive = c.interactive;
    BoxRecorder boxes;
    Lines lines;
    // The destructor reports the failure instead of throwing, since destructors must not throw
    // during unwinding.
    EXPECT_NO_THROW(lines = OutputLines([&] { step.reset(); }));
    SetEnvironmentVariableA("VANTREL_SAMPLE_UNREG_EXIT", nullptr);
    EXPECT_EQ(StepLines(lines), (Lines{"Rollback: unregistering previously registered service " + m_exe,
                                       "Unregistering service failed: " + reason}))
        << c.what;
    if (c.interactive) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text,
                  "Unable to unregister previously registered service '" + m_exe + "'.\n" + reason + ".\n");
        EXPECT_EQ(boxes.boxes[0].caption, "Unregistering Service Failed");
        EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }
}

// Three cases: a refused unregistration with and without a box, and a missing executable with a
// box.
INSTANTIATE_TEST_SUITE_P(
    Causes, ServiceUndoFailureTest,
    ::testing::Values(UndoFailureCase{"unregistration refused, unattended", Sabotage::UnregistrationRefused, false},
                      UndoFailureCase{"unregistration refused, interactive", Sabotage::UnregistrationRefused, true},
                      UndoFailureCase{"executable gone, interactive", Sabotage::ExecutableDeleted, true}),
    [](const ::testing::TestParamInfo<UndoFailureCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
