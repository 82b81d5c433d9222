/*
 * Tests the pure helpers used to remove an existing installation. UsesRegisteredUninstaller
 * decides by the registered version string, and UninstallFailureText builds the failure text from
 * an error text and a result code. TemporaryUninstallerName and TemporaryUninstallerCommandLine
 * build the name of the temporary uninstaller copy and the command that starts it.
 */
#include "installer/UninstallExistingSite.h"

#include <gtest/gtest.h>

namespace {

// The version is compared with "4.07" byte by byte, as strings, not as numbers. For example,
// "10.0" falls below because '1' < '4', and "4.7" lies above because '7' > '0' at the third byte.
// The empty string and a leading blank fall below.
TEST(UsesRegisteredUninstaller, FromVersion4_07OnComparedByteWise)
{
    struct {
        const char* version;
        bool registered;
    } cases[] = {
        {"4.07", true},  {"4.10", true},  {"4.7", true},    // '7' > '0' at the third byte
        {"4.070", true}, {"5.0", true},   {"9", true},
        {"4.06", false}, {"3.50", false}, {"4.0", false},   // a prefix of "4.07" is less
        {"10.0", false},                                    // '1' < '4'
        {"4.06.9", false}, {" 4.10", false}, {"", false},
        {"\xE4", true},  // bytes above 0x7F order as unsigned values
    };
    // The version is printed between quotes so that the empty and blank-led cases are visible in a
    // failure.
    for (const auto& c : cases)
        EXPECT_EQ(UsesRegisteredUninstaller(c.version), c.registered) << '"' << c.version << '"';
}

// A non-empty error text wins and loses one trailing dot. Otherwise result 0 gives empty text, 12
// and 13 get an explanation after the code, and any other code is printed alone in unsigned
// decimal.
TEST(UninstallFailureText, FromTheErrorOrTheResult)
{
    struct {
        const char* what;
        const char* error;
        unsigned long result;
        const char* expected;
    } cases[] = {
        {"success", "", 0, ""},
        {"information not loaded", "", 12,
         "Uninstaller failed with error code 12: Loading uninstallation information failed"},
        {"partial failure, wording as it stands", "", 13,
         "Uninstaller failed with error code 13: Uninstallation failed partally or completely"},
        {"any other code", "", 5, "Uninstaller failed with error code 5"},
        {"1 delivered through the hand-off", "", 1, "Uninstaller failed with error code 1"},
        {"large codes in unsigned decimal", "", 0xC0000005, "Uninstaller failed with error code 3221225477"},
        {"the error wins over the result", "Launching uninstaller failed: CreateProcess() failed: x", 12,
         "Launching uninstaller failed: CreateProcess() failed: x"},
        {"one trailing dot dropped",
         "Launching uninstaller failed: CreateProcess() failed: Windows error 2: The system cannot find the file "
         "specified.",
         static_cast<unsigned long>(-1),
         "Launching uninstaller failed: CreateProcess() failed: Windows error 2: The system cannot find the file "
         "specified"},
        {"only one", "Failed..", 0, "Failed."},
        {"an error even with result 0", "Copying uninstaller to temporary path failed: y", 0,
         "Copying uninstaller to temporary path failed: y"},
    };
    // Each case is labelled by `what` so that the failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(UninstallFailureText(c.error, c.result), c.expected) << c.what;
}

// The name uses the random value mod 9999 in four digits, so 9999 itself never appears. For
// example, 10006 mod 9999 = 7 gives uninst0007.exe, and 9999 wraps to uninst0000.exe.
TEST(TemporaryUninstaller, RandomNamesBelow9999WithFourDigits)
{
    struct {
        unsigned long random;
        const char* expected;
    } cases[] = {
        {0, "uninst0000.exe"},     {7, "uninst0007.exe"},       {1234, "uninst1234.exe"},
        {9998, "uninst9998.exe"},  {9999, "uninst0000.exe"},    {10006, "uninst0007.exe"},
        {0xFFFFFFFFul, "uninst6834.exe"},  // 4294967295 mod 9999
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemporaryUninstallerName(c.random), c.expected) << c.random;
}

TEST(TemporaryUninstaller, StartedWithTheQuotedPathAndTheQuotedSiteName)
{
    // Both the path and the site name are quoted even when neither holds a blank.
    EXPECT_EQ(TemporaryUninstallerCommandLine("C:\\Temp\\uninst.exe", "Vantrel"), "\"C:\\Temp\\uninst.exe\" \"Vantrel\"");
    EXPECT_EQ(TemporaryUninstallerCommandLine("C:\\My Temp\\uninst0042.exe", "Vantrel-Two Words"),
              "\"C:\\My Temp\\uninst0042.exe\" \"Vantrel-Two Words\"");
}

}  // namespace
