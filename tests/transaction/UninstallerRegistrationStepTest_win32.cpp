/*
 * Runs UninstallerRegistrationStep against the real HKEY_LOCAL_MACHINE Uninstall key, under a
 * subkey named per process that the fixture deletes before and after each test. The step writes
 * its values through a RegistryStringWriter; the fixture's Writer records each value name and can
 * throw a genuine registry error at a chosen name. The tests cover the order and contents of the
 * values, the step's own -delRegKey token appended last to UninstallParam, and the replacement of
 * an earlier entry. They also check that a committed entry stays, the failure modes chosen by
 * interactive, force and noRollback, and the report when rollback cannot delete the key.
 */
#include "transaction/UninstallerRegistrationStep.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <algorithm>
#include <memory>

namespace {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class UninstallerRegistrationStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        params.installDir = "D:\\Tools\\Vantrel";
        params.uninstallerPath = "D:\\Tools\\Vantrel\\uninst.exe";
        // Seeds the uninstall parameter as earlier steps would, so the test can see the step
        // append its own token after these.
        transaction.AppendUninstallToken("\"-shareResWith=Lanterrow\" \"-delDir=D:\\Tools\\Vantrel\"");
        // The process id keeps runs in different processes from sharing one registry entry.
        m_site = "Vantrel-StepsTest" + std::to_string(GetCurrentProcessId());
        m_subkey = std::string(kUninstallKey) + "\\" + m_site;
        // Clears any entry left by a previous run, so every test starts without one.
        DeleteEntry();
    }
    void TearDown() override
    {
        DeleteEntry();
    }

    void DeleteEntry()
    {
        try {
            // Any exception from DeleteKey is swallowed, so cleanup never fails a test.
            DeleteKey(HKEY_LOCAL_MACHINE, m_subkey, true);
        } catch (const std::exception&) {
        }
    }
    bool EntryExists()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    Names ValueNames()
    {
        Names names;
        // EnumValues takes the full path with the root's name, unlike ReadString, which takes the
        // root handle; sorting makes comparisons independent of enumeration order.
        for (const RegistryValueInfo& value : EnumValues("HKEY_LOCAL_MACHINE\\" + m_subkey))
            names.push_back(value.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Value(const std::string& name) { return ReadString(HKEY_LOCAL_MACHINE, m_subkey, name, false); }

    std::unique_ptr<UninstallerRegistrationStep> Register(const RegistryStringWriter& writer)
    {
        return std::make_unique<UninstallerRegistrationStep>(
            transaction, m_site, "Corvane " + m_site + " 4.10 (remove only)", "4.10", writer);
    }

    // The real writer, which records the order of the values and fails with
    // a genuine registry error (an invalid root) at `failAt`.
    RegistryStringWriter Writer(std::string failAt = "")
    {
        return [this, failAt](const std::string& subkey, const std::string& name, const std::string& text) {
            // A null root handle makes WriteString fail with the system's own error; the throw
            // also keeps the name out of written.
            if (name == failAt)
                WriteString(nullptr, subkey, name, text, false);
            written.push_back(name);
            // Each value that did not fail is also written to the machine registry, so the tests
            // can read it back.
            MachineRegistryStringWriter()(subkey, name, text);
        };
    }

    InstallParams params;
    Transaction transaction{params};
    std::string m_site, m_subkey;
    Names written;
};

TEST_F(UninstallerRegistrationStepTest, WritesTheEntryInOrderAndStoresItsOwnTokenLast)
{
    std::unique_ptr<UninstallerRegistrationStep> step;
    Lines lines = OutputLines([&] { step = Register(Writer()); });
    EXPECT_EQ(lines, Lines{"Registering uninstaller"});
    EXPECT_TRUE(step->Done());
    // This order puts UninstallParam before InstallDir and Version; the failure test relies on it,
    // because a throw at InstallDir leaves exactly the first four values.
    EXPECT_EQ(written, (Names{"DisplayName", "DisplayIcon", "UninstallString", "UninstallParam", "InstallDir",
                              "Version"}));

    // The step's own token names the full key path. It is appended after the seeded tokens, so it
    // comes last in UninstallParam.
    const std::string ownToken = " \"-delRegKey=HKEY_LOCAL_MACHINE\\" + m_subkey + "\"";
    EXPECT_EQ(Value("DisplayName"), "Corvane " + m_site + " 4.10 (remove only)");
    EXPECT_EQ(Value("DisplayIcon"), "D:\\Tools\\Vantrel\\uninst.exe");
    // UninstallString is the quoted uninstaller path, a blank, the site name and a trailing blank.
    EXPECT_EQ(Value("UninstallString"), "\"D:\\Tools\\Vantrel\\uninst.exe\" " + m_site + " ");
    EXPECT_EQ(Value("UninstallParam"), "\"-shareResWith=Lanterrow\" \"-delDir=D:\\Tools\\Vantrel\"" + ownToken);
    EXPECT_EQ(Value("InstallDir"), "D:\\Tools\\Vantrel");
    EXPECT_EQ(Value("Version"), "4.10");

    // Destroying the uncommitted step is its rollback, which deletes the whole key.
    lines = OutputLines([&] { step.reset(); });
    EXPECT_EQ(lines, Lines{"Rollback: unregistering uninstaller"});
    EXPECT_FALSE(EntryExists());
}

TEST_F(UninstallerRegistrationStepTest, EarlierEntryOfTheSiteLeavesNoValueBehind)
{
    // A value written before registration must not survive it: the step leaves exactly its six
    // values.
    WriteString(HKEY_LOCAL_MACHINE, m_subkey, "Obsolete", "from 4.07", false);
    OutputLines([&] {
        // This constructor form takes no writer, so the step writes with its own default.
        UninstallerRegistrationStep step(transaction, m_site, "d", "4.10");
        transaction.Commit();
    });
    EXPECT_EQ(ValueNames(), (Names{"DisplayIcon", "DisplayName", "InstallDir", "UninstallParam", "UninstallString",
                                   "Version"}));
}

TEST_F(UninstallerRegistrationStepTest, CommittedEntryStays)
{
    OutputLines([&] {
        auto step = Register(Writer());
        transaction.Commit();
    });
    EXPECT_TRUE(EntryExists());
}

// answer is the reply the test gives to a message box. partialEntryKept says whether the four
// values written before the failure remain in the registry.
struct FailureCase {
    const char* what;
    bool interactive;
    bool force;
    bool noRollback;
    int answer;
    int exitCode;           // -1: the installation goes on
    const char* lastLine;   // %s stands for the reason
    bool partialEntryKept;
};

class RegistrationFailureTest : public UninstallerRegistrationStepTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegistrationFailureTest, FailureWhileWritingInstallDir)
{
    const FailureCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    params.noRollback = c.noRollback;
    std::string reason;
    try {
        // Provokes the same null-root failure the writer will hit, so the expected text contains
        // the system's own message.
        WriteString(nullptr, m_subkey, "InstallDir", "x", false);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    ASSERT_FALSE(reason.empty());

    // boxes collects each message box the step shows; c.answer is the reply given to them.
    BoxRecorder boxes(c.answer);
    std::unique_ptr<UninstallerRegistrationStep> step;
    Outcome outcome = RunStep([&] { step = Register(Writer("InstallDir")); });
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    Lines expected{"Registering uninstaller"};
    if (c.lastLine) {
        std::string last = c.lastLine;
        // %s is replaced by the message captured above, so the expected line follows whatever the
        // system reported.
        if (last.find("%s") != std::string::npos)
            last.replace(last.find("%s"), 2, reason);
        expected.push_back(last);
    }
    EXPECT_EQ(outcome.lines, expected) << c.what;

    if (c.interactive) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, "Warning: uninstaller registration failed.\nReason: " + reason +
                                           "\nDo you want to continue with the installation anyway?");
        EXPECT_EQ(boxes.boxes[0].caption, "Uninstaller Registration Failed");
        EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONWARNING | MB_YESNO));
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }

    // With -force or a Yes answer the installation goes on and the partial entry stays. A plain
    // abort or a No removes it, and with noRollback it stays even though the run stops.
    if (c.partialEntryKept) {
        ASSERT_TRUE(EntryExists()) << c.what;
        EXPECT_EQ(ValueNames(), (Names{"DisplayIcon", "DisplayName", "UninstallParam", "UninstallString"})) << c.what;
    } else {
        EXPECT_FALSE(EntryExists()) << c.what << ": a stopped installation must not leave a half-written entry";
    }

    // step is set only when the constructor returned, that is when the installation goes on. Since
    // the step is not done, destroying it undoes nothing and the partial entry remains.
    if (step) {
        EXPECT_FALSE(step->Done());
        Lines rollback = OutputLines([&] { step.reset(); });
        EXPECT_EQ(rollback, Lines{}) << "an incomplete entry is not rolled back";
        EXPECT_TRUE(EntryExists());
    }
}

// Exit code 113 marks an abort at this step; the interactive Yes case prints no line after the
// first.
INSTANTIATE_TEST_SUITE_P(
    Modes, RegistrationFailureTest,
    ::testing::Values(
        FailureCase{"-force keeps the partial entry", false, true, false, 0, -1,
                    "Warning: uninstaller registration failed: %s", true},
        FailureCase{"interactive Yes keeps the partial entry", true, false, false, IDYES, -1, nullptr, true},
        FailureCase{"unattended abort removes the entry", false, false, false, 0, 113,
                    "Uninstaller registration failed: %s, aborting", false},
        FailureCase{"interactive No removes the entry", true, false, false, IDNO, 113,
                    "Installation canceled by user (uninstaller registration failed)", false},
        FailureCase{"-noRollback abort leaves everything", false, false, true, 0, 113,
                    "Uninstaller registration failed: %s, aborting", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(UninstallerRegistrationStepTest, UnregistrationFailureIsReported)
{
    std::unique_ptr<UninstallerRegistrationStep> step;
    OutputLines([&] { step = Register(Writer()); });
    // A subkey that something else put under the entry keeps RegDeleteKeyA
    // from removing it.
    WriteString(HKEY_LOCAL_MACHINE, m_subkey + "\\Extra", "v", "x", false);
    // interactive is switched on only after registration, so the only box is the one for the
    // unregistration failure.
    params.interactive = true;
    BoxRecorder boxes;
    Lines lines;
    EXPECT_NO_THROW(lines = OutputLines([&] { step.reset(); }));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Rollback: unregistering uninstaller");
    // rfind at position 0 tests that the line starts with the prefix; the remainder is the
    // system's reason, which the box text must repeat.
    EXPECT_EQ(lines[1].rfind("Uninstaller unregistration failed: ", 0), 0u) << lines[1];
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to unregister previously registered uninstaller.\nReason: " +
                                       lines[1].substr(std::string("Uninstaller unregistration failed: ").size()));
    EXPECT_EQ(boxes.boxes[0].caption, "Uninstaller Unregistration Failed");
    // The failed deletion is reported rather than thrown, and the entry stays in place.
    EXPECT_TRUE(EntryExists());
}

}  // namespace
