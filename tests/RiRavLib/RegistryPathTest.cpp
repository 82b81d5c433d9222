/*
 * Checks that SplitRegistryPath cuts a path at its first backslash into a root name and a subkey,
 * and maps the root name to a root key value. The value is 0 for any name that is not one of the
 * seven full root names. Each row of the table is one input with its three expected parts, and
 * every failure message names the input path so the failing row can be found.
 */
#include "RiRavLib/RegistryPath.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the input path, the expected root name and subkey, and the expected root
// key value, where 0 means no root was recognised.
struct PathCase {
    const char* path;
    const char* rootName;
    const char* subkey;
    unsigned long rootKey;
};

TEST(SplitRegistryPath, SplitsAtTheFirstBackslashAndResolvesTheRoot)
{
    const PathCase cases[] = {
        {"HKEY_CLASSES_ROOT\\.vtc", "HKEY_CLASSES_ROOT", ".vtc", 0x80000000ul},
        {"HKEY_CURRENT_USER\\Software\\VantrelTests", "HKEY_CURRENT_USER", "Software\\VantrelTests", 0x80000001ul},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane", "HKEY_LOCAL_MACHINE", "SOFTWARE\\Corvane", 0x80000002ul},
        {"HKEY_USERS\\.DEFAULT", "HKEY_USERS", ".DEFAULT", 0x80000003ul},
        {"HKEY_PERFORMANCE_DATA", "HKEY_PERFORMANCE_DATA", "", 0x80000004ul},
        {"HKEY_CURRENT_CONFIG\\System", "HKEY_CURRENT_CONFIG", "System", 0x80000005ul},
        {"HKEY_DYN_DATA\\Config Manager", "HKEY_DYN_DATA", "Config Manager", 0x80000006ul},
        // Root names are matched without regard to case.
        {"hkey_local_machine\\SOFTWARE", "hkey_local_machine", "SOFTWARE", 0x80000002ul},
        {"Hkey_Current_User\\x", "Hkey_Current_User", "x", 0x80000001ul},
        // No backslash: the root itself; a trailing one leaves an empty subkey.
        {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", "", 0x80000002ul},
        {"HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE", "", 0x80000002ul},
        // The subkey is kept exactly, doubled and trailing backslashes included.
        {"HKEY_LOCAL_MACHINE\\A\\\\B\\", "HKEY_LOCAL_MACHINE", "A\\\\B\\", 0x80000002ul},
        // No abbreviations and no near misses.
        {"HKLM\\SOFTWARE", "HKLM", "SOFTWARE", 0},
        {"HKCU", "HKCU", "", 0},
        {"HKEY_LOCAL_MACHINE_\\x", "HKEY_LOCAL_MACHINE_", "x", 0},
        {" HKEY_LOCAL_MACHINE\\x", " HKEY_LOCAL_MACHINE", "x", 0},
        {"\\SOFTWARE", "", "SOFTWARE", 0},
        {"", "", "", 0},
    };
    // EXPECT_EQ does not stop the loop, so every row runs all three checks even after a failure.
    // For example, "\\SOFTWARE" must give an empty root name, the subkey "SOFTWARE" and root key
    // 0.
    for (const PathCase& c : cases) {
        const RegistryPath p = SplitRegistryPath(c.path);
        EXPECT_EQ(p.rootName, c.rootName) << c.path;
        EXPECT_EQ(p.subkey, c.subkey) << c.path;
        EXPECT_EQ(p.rootKey, c.rootKey) << c.path;
    }
}

} // namespace
