/*
 * Tests the step that creates the product's registry key under HKEY_LOCAL_MACHINE, using the real
 * registry. The platform, the group-membership checks and the key-security functions are supplied
 * through the ProductKeySystem hooks. Each run works below a parent key named after the process
 * ID, which SetUp and TearDown delete. The group hook records every question and answers from the
 * fixture's flags. The security hook hands out a CountingKeySecurity that counts calls into
 * securityCalls and can make SetKeySecurity fail. Creation failures are provoked by making the
 * parent key volatile.
 */
#include "transaction/CreateProductRegistryKey.h"

#include "RiRavLib/WinError.h"
#include "duriv/DllLoader.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <sddl.h>

#include <memory>

namespace {

using Lines = std::vector<std::string>;

// The real Advapi32 functions, counted; SetKeySecurity can be made to fail.
class CountingKeySecurity : public KeySecurityFunctions {
public:
    // m_calls binds to a counter owned by the caller, which must outlive this object; the real
    // functions are loaded at construction.
    explicit CountingKeySecurity(int& calls, long setResult) : m_real(LoadKeySecurityFunctions()), m_calls(calls), m_setResult(setResult) {}
    long GetKeySecurity(void* key, unsigned long information, void* descriptor, unsigned long* size) override
    {
        ++m_calls;
        return m_real->GetKeySecurity(key, information, descriptor, size);
    }
    long SetKeySecurity(void* key, unsigned long information, void* descriptor) override
    {
        // Each call is counted, whether it succeeds or not.
        ++m_calls;
        // Any setResult other than ERROR_SUCCESS is returned without calling the real function, so
        // the key's DACL stays as it was while the call still counts.
        return m_setResult != ERROR_SUCCESS ? m_setResult : m_real->SetKeySecurity(key, information, descriptor);
    }

private:
    std::unique_ptr<KeySecurityFunctions> m_real;
    int& m_calls;
    long m_setResult;
};

// The DACL of a key under HKEY_LOCAL_MACHINE in SDDL ("D:...").
std::string DaclText(const std::string& subkey)
{
    HKEY key;
    // READ_CONTROL is enough to read the security descriptor. Failures come back as
    // angle-bracketed text rather than an exception, so a comparison with a real SDDL string fails
    // and shows the cause.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS)
        return "<no key>";
    // A fixed 64 KiB buffer is used; a larger descriptor ends in the error string, with no retry.
    std::vector<char> buffer(65536);
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG result = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return "<error " + std::to_string(result) + ">";
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return "<unconvertible>";
    std::string dacl = text;
    // The converted string is allocated by the system, so it is copied first and then released
    // with LocalFree.
    LocalFree(text);
    return dacl;
}

void SetDacl(const std::string& subkey, const char* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The fatal assertions return from this helper only, not from the calling test.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    HKEY key;
    // WRITE_DAC is the access RegSetKeySecurity needs.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    RegCloseKey(key);
    LocalFree(descriptor);
}

bool KeyExists(const std::string& subkey)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class CreateProductRegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID keeps parallel test processes on separate keys; Cleanup first removes
        // anything an aborted earlier run may have left.
        m_parent = "SOFTWARE\\VantrelStepsTest" + std::to_string(GetCurrentProcessId());
        Cleanup();
        system.productSubKey = m_parent + "\\Corvane";
        system.isNtPlatform = [] { return true; };
        // Records each question with its fallback. With unknownMembership set, the fallback is
        // returned; otherwise Administrators is answered from administrator and every other group
        // from powerUser.
        system.isMemberOfGroup = [this](TokenGroup group, bool valueOnError) {
            groupQuestions.push_back({group, valueOnError});
            if (unknownMembership)
                return valueOnError;
            return group == TokenGroup::Administrators ? administrator : powerUser;
        };
        // setResult is read when the step loads the functions, so a test must set it before
        // RunStep. securityCalls is shared by reference and keeps counting.
        system.loadKeySecurity = [this]() -> std::unique_ptr<KeySecurityFunctions> {
            return std::make_unique<CountingKeySecurity>(securityCalls, setResult);
        };
    }
    void TearDown() override
    {
        Cleanup();
    }
    void Cleanup()
    {
        // Any std::exception from the delete is swallowed, so cleanup itself never fails a test.
        try {
            DeleteKey(HKEY_LOCAL_MACHINE, m_parent, true);
        } catch (const std::exception&) {
        }
    }

    InstallParams params;
    ProductKeySystem system;
    std::string m_parent;
    // By default the user is an administrator whose membership checks succeed.
    bool administrator = true, powerUser = false, unknownMembership = false;
    long setResult = ERROR_SUCCESS;
    int securityCalls = 0;
    std::vector<std::pair<TokenGroup, bool>> groupQuestions;
};

// An access list nothing else has: Users may only read.
const char kNarrowDacl[] = "D:P(A;;KR;;;BU)(A;;KA;;;BA)(A;;KA;;;SY)";

TEST_F(CreateProductRegistryKeyTest, NewKeyIsCreatedWithoutAnySecurityCall)
{
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    // -1 is the outcome when the step returns without stopping the installation.
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.lines, Lines{"Creating Corvane registry key"});
    EXPECT_TRUE(KeyExists(system.productSubKey));
    EXPECT_EQ(securityCalls, 0);
    EXPECT_TRUE(groupQuestions.empty()) << "the group test belongs to the failure report only";
}

TEST_F(CreateProductRegistryKeyTest, ExistingKeyGetsTheAccessListOfSoftware)
{
    WriteString(HKEY_LOCAL_MACHINE, system.productSubKey, "Kept", "value", false);
    SetDacl(system.productSubKey, kNarrowDacl);
    // SOFTWARE's DACL is the list the key should get. The assertion makes sure the narrow list
    // differs from it; otherwise the final comparison could pass without any copy.
    const std::string reference = DaclText("SOFTWARE");
    ASSERT_NE(DaclText(system.productSubKey), reference) << "the fixture must start from another list";

    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.lines, Lines{"Creating Corvane registry key"});
    // An existing key that gets its list copied takes three counted Get and Set calls in all.
    EXPECT_EQ(securityCalls, 3);
    EXPECT_EQ(DaclText(system.productSubKey), reference);
    // The existing key is kept rather than recreated, so its value survives.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, system.productSubKey, "Kept", false), "value");
}

TEST_F(CreateProductRegistryKeyTest, ExistingKeyOutsideTheNtFamilyIsOnlyOpened)
{
    // Outside the NT family, the security of an existing key is not touched: no calls are made and
    // the DACL stays the same.
    system.isNtPlatform = [] { return false; };
    WriteString(HKEY_LOCAL_MACHINE, system.productSubKey, "Kept", "value", false);
    SetDacl(system.productSubKey, kNarrowDacl);
    const std::string before = DaclText(system.productSubKey);
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(securityCalls, 0);
    EXPECT_EQ(DaclText(system.productSubKey), before);
}

TEST_F(CreateProductRegistryKeyTest, AdministratorWithForceGoesOnPastAFailedDaclCopy)
{
    WriteString(HKEY_LOCAL_MACHINE, system.productSubKey, "Kept", "value", false);
    params.force = true;
    setResult = ERROR_ACCESS_DENIED;
    // The expected line ends right after the system message, so a trailing period in that message
    // is dropped here.
    std::string denied = WinErrorMessage(ERROR_ACCESS_DENIED);
    if (!denied.empty() && denied.back() == '.')
        denied.pop_back();
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.lines, (Lines{"Creating Corvane registry key",
                                    "Warning: Setting access control for Corvane registry key failed; "
                                    "RegSetKeySecurity() failed: " + denied}));
    // Administrators is asked twice, with fallback false and then true, and Power Users once. With
    // force set, the failed copy only warns, and the exit code stays -1.
    EXPECT_EQ(groupQuestions, (std::vector<std::pair<TokenGroup, bool>>{{TokenGroup::Administrators, false},
                                                                        {TokenGroup::Administrators, true},
                                                                        {TokenGroup::PowerUsers, false}}));
}

// The product key cannot be created under a volatile parent: the system
// refuses a non-volatile child there (ERROR_CHILD_MUST_BE_VOLATILE).
void MakeVolatileParent(const std::string& subkey)
{
    HKEY key;
    DWORD disposition;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(CreateProductRegistryKeyTest, PowerUserCannotGoOnPastAFailedCreation)
{
    // SetUp deleted the parent, so it is created anew as a volatile key.
    MakeVolatileParent(m_parent);
    administrator = false;
    powerUser = true;
    params.force = true;
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    // Even with force, a Power User who is not an administrator stops with 106 and is told to try
    // as Administrator.
    EXPECT_EQ(outcome.exitCode, 106);
    ASSERT_EQ(outcome.lines.size(), 2u);
    // The expected reason is built with the same helper from the RegCreateKeyEx failure text.
    const std::string reason = ProductKeyFailureReason("RegCreateKeyEx() failed: " +
                                                       WinErrorMessage(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(outcome.lines[1], "Creating Corvane registry key failed; " + reason +
                                    "; try running installer as Administrator, aborting");
    EXPECT_FALSE(KeyExists(system.productSubKey));
}

TEST_F(CreateProductRegistryKeyTest, InteractiveOrdinaryUserGetsAWarningWithOkOnly)
{
    MakeVolatileParent(m_parent);
    administrator = false;
    params.interactive = true;
    // Every box is recorded and answered with IDOK. The OK-only warning offers no choice, so the
    // step stops with 106 and prints no further line.
    BoxRecorder boxes(IDOK);
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    EXPECT_EQ(outcome.exitCode, 106);
    EXPECT_EQ(outcome.lines, Lines{"Creating Corvane registry key"});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string reason = ProductKeyFailureReason("RegCreateKeyEx() failed: " +
                                                       WinErrorMessage(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(boxes.boxes[0].text,
              "Creating Corvane registry key failed.\n" + reason + ".\nTry running installer as Power User.\n");
    EXPECT_EQ(boxes.boxes[0].caption, "Creating Corvane Registry Key Failed");
    EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONWARNING | MB_OK));
}

TEST_F(CreateProductRegistryKeyTest, MissingSecurityFunctionsCountAsAFailureOfTheKey)
{
    // Returning nullptr stands for functions that could not be resolved; the expected line names
    // the failed lookup made here.
    system.loadKeySecurity = []() -> std::unique_ptr<KeySecurityFunctions> {
        DllLoader loader;
        loader.load("Advapi32.dll", false);
        loader.getProc("NoSuchRegFunction");
        return nullptr;
    };
    Outcome outcome = RunStep([&] { CreateProductRegistryKey(params, system); });
    EXPECT_EQ(outcome.exitCode, 106);
    ASSERT_EQ(outcome.lines.size(), 2u);
    // rfind at position 0 matches only at the start, so only the prefix is checked; the full line
    // is streamed on failure.
    EXPECT_EQ(outcome.lines[1].rfind("Setting access control for Corvane registry key failed; "
                                     "GetProcAddress(NoSuchRegFunction) failed. ",
                                     0),
              0u)
        << outcome.lines[1];
}

// This test runs without the fixture: the real loader must resolve GetKeySecurity well enough to
// read the DACL of SOFTWARE.
TEST(CreateProductRegistryKeySystem, ResolvesTheSecurityFunctionsFromAdvapi32)
{
    std::unique_ptr<KeySecurityFunctions> functions = LoadKeySecurityFunctions();
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, READ_CONTROL, &key), ERROR_SUCCESS);
    std::vector<char> buffer(65536);
    unsigned long size = static_cast<unsigned long>(buffer.size());
    EXPECT_EQ(functions->GetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
