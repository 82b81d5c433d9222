// Registry access against the real registry of the Wine prefix. Every test
// works below keys of its own and removes them again.
#include "RiRavLib/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"

namespace {

// Each full path is its root name, a backslash, and the matching subkey, so kUserPath names the
// same key as HKEY_CURRENT_USER with kUserSubkey. Tests mix the path form and the handle form on
// the strength of this.
const char kUserSubkey[] = "Software\\VantrelTests\\Registry";
const char kUserPath[] = "HKEY_CURRENT_USER\\Software\\VantrelTests\\Registry";
const char kMachineSubkey[] = "SOFTWARE\\VantrelTests\\Registry";
const char kMachinePath[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VantrelTests\\Registry";

// Independent of the code under test: what the system itself says.
bool KeyExists(HKEY root, const std::string& subkey)
{
    // Any failure to open, not only a missing key, counts as the key being absent.
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

struct RawValue {
    LONG rc = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string data;
};

// Reads a value through the system API in two calls: the first gets the size and the second reads
// into a buffer, which is then trimmed to the size the system reports. That way data holds exactly
// the stored bytes, terminator included. rc keeps the first failing return code, and a null name
// reads the default value.
RawValue QueryRaw(HKEY root, const std::string& subkey, const char* name)
{
    RawValue v;
    HKEY h = nullptr;
    v.rc = RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &h);
    if (v.rc != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    v.rc = RegQueryValueExA(h, name, nullptr, &v.type, nullptr, &size);
    if (v.rc == ERROR_SUCCESS) {
        // The extra byte keeps &v.data[0] valid even when the stored size is 0.
        v.data.assign(size + 1, '\0');
        v.rc = RegQueryValueExA(h, name, nullptr, &v.type, reinterpret_cast<BYTE*>(&v.data[0]), &size);
        v.data.resize(size);
    }
    RegCloseKey(h);
    return v;
}

// The byte after the data is never zero: the system adds a terminator that
// a caller "forgot" when it finds one there.
void SetRaw(HKEY root, const std::string& subkey, const char* name, DWORD type, const std::string& data)
{
    std::string buffer = data + 'X';
    HKEY h = nullptr;
    // An ASSERT in a void helper returns only from SetRaw; the calling test carries on.
    ASSERT_EQ(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // Only data.size() bytes are stored, so the 'X' never reaches the registry: "abc" is stored as
    // three bytes with no terminator.
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// Deletes depth first. Each pass enumerates index 0, because the recursive call has removed the
// child that was there. The loop ends when enumeration fails, and the key itself is deleted last.
// All results are ignored, so a missing key is no error.
void RemoveTree(HKEY root, const std::string& subkey)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
        char name[300];
        for (;;) {
            DWORD len = sizeof(name);
            if (RegEnumKeyExA(h, 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            RemoveTree(root, subkey + "\\" + name);
        }
        RegCloseKey(h);
    }
    RegDeleteKeyA(root, subkey.c_str());
}

// The system's own text for an error code, widened, which is what a RegException is expected to
// carry as its description.
std::wstring SystemText(unsigned long code)
{
    return WideFromAnsi(WinErrorMessage(code));
}

// Runs the call and returns the RegException it must throw.
template <class F>
RegException ExpectRegException(F call)
{
    // The exception comes back by value for inspection. If nothing is thrown, a failure is
    // recorded and an empty exception with code 0 is returned, so the checks in ExpectFailure also
    // fail instead of reading garbage. Other exception types leave the test uncaught.
    try {
        call();
    } catch (const RegException& e) {
        return e;
    }
    ADD_FAILURE() << "no RegException";
    return RegException(L"", L"", 0, L"");
}

// Checks all four parts of the exception. The message is built from the others: code 2 from
// RegOpenKeyExA() must read "RegOpenKeyExA() failed: Windows error: 2: " followed by the system
// text.
void ExpectFailure(const RegException& e, const wchar_t* operation, unsigned long code)
{
    EXPECT_EQ(e.Operation(), operation);
    EXPECT_EQ(e.ResultCode(), code);
    EXPECT_EQ(e.Description(), SystemText(code));
    EXPECT_EQ(e.Message(),
              std::wstring(operation) + L" failed: Windows error: " + std::to_wstring(code) + L": " + SystemText(code));
}

// SetUp clears the test keys in both roots so leftovers from an interrupted run cannot affect a
// test. TearDown clears them again, then deletes the shared parent key in each root, which
// RegDeleteKeyA removes only once it has no subkeys.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveTree(HKEY_CURRENT_USER, kUserSubkey);
        RemoveTree(HKEY_LOCAL_MACHINE, kMachineSubkey);
    }
    void TearDown() override
    {
        RemoveTree(HKEY_CURRENT_USER, kUserSubkey);
        RemoveTree(HKEY_LOCAL_MACHINE, kMachineSubkey);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\VantrelTests");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\VantrelTests");
    }
    // User turns a suffix such as "\\Child" into a full path; UserKey turns the same suffix into
    // the subkey for raw calls against HKEY_CURRENT_USER.
    static std::string User(const std::string& rest) { return std::string(kUserPath) + rest; }
    static std::string UserKey(const std::string& rest) { return std::string(kUserSubkey) + rest; }
};

TEST_F(Registry, RootNamesAreCaseInsensitiveAndNeverAbbreviated)
{
    // The value is read back through paths that differ from the written one only in case, in both
    // the root name and the subkey.
    WriteString(kMachinePath, "Name", "machine", false);
    EXPECT_EQ(ReadString("hkey_local_machine\\software\\vantreltests\\registry", "Name", false), "machine");
    EXPECT_EQ(ReadString("Hkey_Local_Machine\\SOFTWARE\\VantrelTests\\Registry", "Name", false), "machine");

    // An abbreviation is no root at all: the first call fails on the null handle.
    ExpectFailure(ExpectRegException([] { ReadString("HKLM\\SOFTWARE\\VantrelTests\\Registry", "Name", false); }),
                  L"RegOpenKeyExA()", ERROR_INVALID_HANDLE);
    // The failed write must not have landed under HKEY_CURRENT_USER, which the query after it
    // confirms.
    ExpectFailure(ExpectRegException([] { WriteString("HKCU\\Software\\VantrelTests\\Registry", "Name", "x", false); }),
                  L"RegCreateKeyExA()", ERROR_INVALID_HANDLE);
    EXPECT_NE(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Name").rc, ERROR_SUCCESS);
}

TEST_F(Registry, PathWithoutBackslashNamesTheRoot)
{
    // The write creates the test key with its parents, so the root is sure to list at least
    // "Software".
    WriteString(User("\\Child"), "", "x", false);
    const std::vector<std::string> rootKeys = EnumSubKeys("HKEY_CURRENT_USER");
    bool software = false;
    for (const std::string& name : rootKeys)
        software = software || EqualsIgnoreCase(name, "Software");
    EXPECT_TRUE(software);
    // The same list as the system gives for the root itself.
    HKEY h = nullptr;
    // A null subkey opens the root itself, and the subkey count the system reports must equal the
    // length of the list from EnumSubKeys.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD count = 0;
    RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(h);
    EXPECT_EQ(rootKeys.size(), count);
}

TEST_F(Registry, WritesStringsWithTheirTerminator)
{
    WriteString(kUserPath, "Plain", "abc", false);
    WriteString(kUserPath, "Expand", "%SystemRoot%\\x", true);
    WriteString(kUserPath, "", "default", false);
    WriteString(kUserPath, "Empty", "", false);

    const RawValue plain = QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Plain");
    ASSERT_EQ(plain.rc, ERROR_SUCCESS);
    EXPECT_EQ(plain.type, static_cast<DWORD>(REG_SZ));
    // The explicit length puts the terminator into the expected bytes: "abc" is stored as four
    // bytes.
    EXPECT_EQ(plain.data, std::string("abc\0", 4));

    const RawValue expand = QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Expand");
    EXPECT_EQ(expand.type, static_cast<DWORD>(REG_EXPAND_SZ));
    // 15 bytes are the 14 characters of "%SystemRoot%\\x" plus the terminator.
    EXPECT_EQ(expand.data, std::string("%SystemRoot%\\x\0", 15));

    // A null name reads the value written under the name "", the key's default value.
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, nullptr).data, std::string("default\0", 8));
    // An empty string is stored as its lone terminator, one byte.
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Empty").data, std::string("\0", 1));

    EXPECT_EQ(ReadString(kUserPath, "Plain", true), "abc");
    EXPECT_EQ(ReadString(kUserPath, "", false), "default");
    // ReadString also accepts a root handle and a subkey in place of a full path.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserSubkey, "Empty", false), "");
}

TEST_F(Registry, WriteStringOverAnExistingKeyAndValue)
{
    WriteString(kMachinePath, "Name", "first", false);
    WriteString(HKEY_LOCAL_MACHINE, kMachineSubkey, "Name", "second", false);
    EXPECT_EQ(ReadString(kMachinePath, "Name", false), "second");
    // CreateKey on a key that already exists opens it and records REG_OPENED_EXISTING_KEY, while a
    // new key gets REG_CREATED_NEW_KEY.
    RegistryKey key;
    key.CreateKey(kMachinePath, KEY_READ);
    EXPECT_EQ(key.Disposition(), static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegistryKey fresh;
    fresh.CreateKey(std::string(kMachinePath) + "\\New", KEY_READ);
    EXPECT_EQ(fresh.Disposition(), static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(fresh.Operation(), L"RegCreateKeyExA()");
    EXPECT_FALSE(fresh.Failed());
}

TEST_F(Registry, ExpandableStringsExpandOnlyWhenAsked)
{
    // The variable is set in this process's environment, where the expansion is expected to find
    // it.
    ASSERT_TRUE(SetEnvironmentVariableA("VANTRELTEST_DIR", "C:\\Vantrel Test"));
    WriteString(kUserPath, "Dir", "%VANTRELTEST_DIR%\\bin", true);
    EXPECT_EQ(ReadString(kUserPath, "Dir", true), "C:\\Vantrel Test\\bin");
    EXPECT_EQ(ReadString(kUserPath, "Dir", false), "%VANTRELTEST_DIR%\\bin");
    EXPECT_EQ(ReadInstallString(HKEY_CURRENT_USER, kUserSubkey, "Dir"), "C:\\Vantrel Test\\bin");
    // A plain string is never expanded.
    WriteString(kUserPath, "Plain", "%VANTRELTEST_DIR%", false);
    EXPECT_EQ(ReadString(kUserPath, "Plain", true), "%VANTRELTEST_DIR%");

    // An expandable string is not a multi-string, so ReadMultiString rejects it by its type.
    ExpectFailure(ExpectRegException([] { ReadMultiString(kUserPath, "Dir"); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATATYPE);
}

TEST_F(Registry, WrongTypeFailsWithInvalidDatatype)
{
    const DWORD number = 7;
    // WriteValue stores raw bytes under the type given; here that is the four bytes of a DWORD.
    WriteValue(kUserPath, "Number", REG_DWORD, &number, sizeof(number));
    // ReadString accepts only string types. A REG_DWORD or a REG_MULTI_SZ fails at the query call
    // with ERROR_INVALID_DATATYPE.
    ExpectFailure(ExpectRegException([] { ReadString(kUserPath, "Number", false); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATATYPE);
    ExpectFailure(ExpectRegException([] { ReadMultiString(kUserPath, "Number"); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATATYPE);
    WriteMultiString(kUserPath, "Multi", {"a"});
    ExpectFailure(ExpectRegException([] { ReadString(kUserPath, "Multi", false); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATATYPE);
    // The value is still there and unchanged.
    const RawValue raw = QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Number");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(raw.data, std::string(reinterpret_cast<const char*>(&number), sizeof(number)));
}

TEST_F(Registry, MissingKeysAndValuesNameTheFailedCall)
{
    // The failure names the call that failed: a missing key fails at RegOpenKeyExA(), a missing
    // value in an existing key at RegQueryValueExA(). Both give ERROR_FILE_NOT_FOUND.
    ExpectFailure(ExpectRegException([] { ReadString(User("\\Missing"), "Name", false); }), L"RegOpenKeyExA()",
                  ERROR_FILE_NOT_FOUND);
    WriteString(kUserPath, "Other", "x", false);
    ExpectFailure(ExpectRegException([] { ReadString(kUserPath, "Missing", false); }), L"RegQueryValueExA()",
                  ERROR_FILE_NOT_FOUND);
    ExpectFailure(ExpectRegException([] { EnumSubKeys(User("\\Missing")); }), L"RegOpenKeyExA()",
                  ERROR_FILE_NOT_FOUND);
    ExpectFailure(ExpectRegException([] { DeleteKey(User("\\Missing"), true); }), L"RegOpenKeyExA()",
                  ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ReadInstallStringTurnsRegistryFailuresIntoInstallError)
{
    // The InstallError text is the RegException message in narrow form. Code 2 is the missing-key
    // failure shown in the test above, and 1804 below is the wrong-type failure, given here by
    // number.
    const std::string expected = "RegOpenKeyExA() failed: Windows error: 2: " + WinErrorMessage(2);
    try {
        ReadInstallString(HKEY_CURRENT_USER, UserKey("\\Missing"), "InstallDir");
        FAIL() << "no exception";
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    const DWORD number = 1;
    WriteValue(kUserPath, "Number", REG_DWORD, &number, sizeof(number));
    try {
        ReadInstallString(kUserPath, "Number");
        FAIL() << "no exception";
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()), "RegQueryValueExA() failed: Windows error: 1804: " + WinErrorMessage(1804));
    }
}

TEST_F(Registry, UnterminatedDataFailsWithInvalidData)
{
    // The values are stored without their final terminator, and the ASSERTs confirm the system
    // kept them that way; both reads must then fail with ERROR_INVALID_DATA.
    SetRaw(HKEY_CURRENT_USER, kUserSubkey, "Sz", REG_SZ, "abc");
    SetRaw(HKEY_CURRENT_USER, kUserSubkey, "Multi", REG_MULTI_SZ, std::string("a\0b", 3));
    ASSERT_EQ(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Sz").data, "abc");
    ASSERT_EQ(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Multi").data, std::string("a\0b", 3));

    ExpectFailure(ExpectRegException([] { ReadString(kUserPath, "Sz", false); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATA);
    ExpectFailure(ExpectRegException([] { ReadMultiString(kUserPath, "Multi"); }), L"RegQueryValueExA()",
                  ERROR_INVALID_DATA);
    // Nothing was changed by the failed reads.
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "Sz").data, "abc");
}

TEST_F(Registry, MultiStringLayouts)
{
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> texts;
    };
    // Multi-string rows: a list may end in a double zero or a single zero, and a lone zero is an
    // empty list. A double zero inside the data is an empty entry, so "a\0\0b\0\0" reads as "a",
    // "", "b".
    const Case cases[] = {
        {"Terminated", std::string("a\0b\0\0", 5), {"a", "b"}},
        {"Unterminated list", std::string("a\0", 2), {"a"}},
        {"Single zero", std::string("\0", 1), {}},
        {"Empty inside", std::string("a\0\0b\0\0", 6), {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SetRaw(HKEY_CURRENT_USER, kUserSubkey, c.name, REG_MULTI_SZ, c.data);
        EXPECT_EQ(ReadMultiString(kUserPath, c.name), c.texts) << c.name;
    }

    // An empty list is stored as two zero bytes.
    WriteMultiString(kUserPath, "EmptyList", {});
    const RawValue empty = QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "EmptyList");
    EXPECT_EQ(empty.type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(empty.data, std::string("\0\0", 2));

    // An empty entry in the middle survives the round trip, both in the stored bytes and when read
    // back.
    WriteMultiString(HKEY_LOCAL_MACHINE, kMachineSubkey, "Pairs", {"\\??\\C:\\a", "", "\\??\\C:\\b", "!\\??\\C:\\c"});
    static const char pairs[] = "\\??\\C:\\a\0\0\\??\\C:\\b\0!\\??\\C:\\c\0"; // and the literal's own zero
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, kMachineSubkey, "Pairs").data, std::string(pairs, sizeof(pairs)));
    EXPECT_EQ(ReadMultiString(HKEY_LOCAL_MACHINE, kMachineSubkey, "Pairs"),
              (std::vector<std::string>{"\\??\\C:\\a", "", "\\??\\C:\\b", "!\\??\\C:\\c"}));
}

TEST_F(Registry, EnumeratesSubkeysAndValuesWithTypes)
{
    WriteString(User("\\One"), "", "x", false);
    WriteString(User("\\Two"), "", "x", false);
    WriteString(kUserPath, "Text", "t", false);
    const DWORD number = 3;
    WriteValue(kUserPath, "Number", REG_DWORD, &number, sizeof(number));
    WriteMultiString(kUserPath, "List", {"a"});

    // The tests do not rely on enumeration order, so both lists are sorted before they are
    // compared.
    std::vector<std::string> keys = EnumSubKeys(kUserPath);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"One", "Two"}));

    std::vector<RegistryValueInfo> values = EnumValues(kUserPath);
    std::sort(values.begin(), values.end(),
              [](const RegistryValueInfo& a, const RegistryValueInfo& b) { return a.name < b.name; });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "List");
    EXPECT_EQ(values[0].type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(values[1].name, "Number");
    EXPECT_EQ(values[1].type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(values[2].name, "Text");
    EXPECT_EQ(values[2].type, static_cast<DWORD>(REG_SZ));

    EXPECT_TRUE(EnumSubKeys(User("\\One")).empty());
    // Two holds only its default value, written under the name "", which EnumValues reports as one
    // entry.
    EXPECT_TRUE(EnumValues(User("\\Two")).size() == 1u); // the default value
}

TEST_F(Registry, NonRecursiveDeleteOfKeyWithSubkeysRemovesOnlyItsValues)
{
    WriteString(kUserPath, "A", "1", false);
    WriteString(kUserPath, "", "default", false);
    WriteString(User("\\Sub"), "Kept", "2", false);
    // With recursion off, a key that has subkeys loses only its values, the default one included;
    // the key and its subkeys stay.
    DeleteKey(kUserPath, false);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUserSubkey));
    EXPECT_NE(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, "A").rc, ERROR_SUCCESS);
    EXPECT_NE(QueryRaw(HKEY_CURRENT_USER, kUserSubkey, nullptr).rc, ERROR_SUCCESS);
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, UserKey("\\Sub"), "Kept").data, std::string("2\0", 2));

    // Without subkeys the key itself goes.
    DeleteKey(User("\\Sub"), false);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UserKey("\\Sub")));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUserSubkey));
}

TEST_F(Registry, RecursiveDeleteRemovesTheWholeTreeAndNothingBeside)
{
    WriteString(kMachinePath, "A", "1", false);
    WriteString(std::string(kMachinePath) + "\\Tree\\B\\C", "V", "x", false);
    WriteString(std::string(kMachinePath) + "\\Tree\\D", "V", "x", false);
    WriteString(std::string(kMachinePath) + "\\Beside", "V", "x", false);
    // The recursive delete removes Tree, B, C and D, while Beside and the parent's value A stay.
    DeleteKey(std::string(kMachinePath) + "\\Tree", true);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kMachineSubkey) + "\\Tree"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kMachineSubkey) + "\\Beside"));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, kMachineSubkey, "A").data, std::string("1\0", 2));
}

// A registry link, made under HKEY_LOCAL_MACHINE, to a key there.
void MakeLink(const std::string& subkey, const std::string& targetSubkey)
{
    // The link is made volatile, so it does not outlive a restart even if cleanup misses it. Its
    // target is a native path under \\Registry\\Machine in UTF-16 with no terminator, and the byte
    // length is the character count times sizeof(wchar_t).
    HKEY link = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr,
                                             REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                                             nullptr, &link, nullptr));
    const std::wstring target = L"\\Registry\\Machine\\" + WideFromAnsi(targetSubkey);
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                            reinterpret_cast<const BYTE*>(target.data()),
                                            static_cast<DWORD>(target.size() * sizeof(wchar_t))));
    RegCloseKey(link);
}

// Deleting a tree that holds a link, or a link itself, deletes the link and
// never the key it names, nor anything under that.
TEST_F(Registry, ALinkIsDeletedAsALinkNeverFollowed)
{
    const std::string machine = kMachinePath;
    const std::string subkey = kMachineSubkey;
    WriteString(machine + "\\Outside\\Inner", "V", "x", false);
    WriteString(machine + "\\Outside", "V", "x", false);
    WriteString(machine + "\\Tree\\B", "V", "x", false);
    MakeLink(subkey + "\\Tree\\Link", subkey + "\\Outside");
    MakeLink(subkey + "\\TopLink", subkey + "\\Outside");
    // Reading through the link first proves that the link resolves, so the later checks on Outside
    // show that the deletes did not follow it.
    ASSERT_EQ(ReadString(machine + "\\Tree\\Link", "V", false), "x") << "the link leads to the key outside";

    DeleteKey(machine + "\\Tree", true);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, subkey + "\\Tree"));
    DeleteKey(machine + "\\TopLink", true);
    // REG_OPTION_OPEN_LINK opens the link key itself rather than its target, so this failure shows
    // that TopLink is gone.
    HKEY link = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (subkey + "\\TopLink").c_str(), REG_OPTION_OPEN_LINK,
                                           KEY_READ, &link));
    // Outside and its child keep their values after both deletes.
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, subkey + "\\Outside", "V").data, std::string("x\0", 2));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, subkey + "\\Outside\\Inner", "V").data, std::string("x\0", 2));
}

TEST_F(Registry, RootKeyIsNeverDeleted)
{
    // A path naming only a root, with or without a trailing backslash, has an empty subkey. The
    // delete fails at RegDeleteKeyA() with ERROR_INVALID_PARAMETER, and the root keeps its
    // subkeys.
    ExpectFailure(ExpectRegException([] { DeleteKey("HKEY_CURRENT_USER", false); }), L"RegDeleteKeyA()",
                  ERROR_INVALID_PARAMETER);
    ExpectFailure(ExpectRegException([] { DeleteKey("HKEY_CURRENT_USER\\", false); }), L"RegDeleteKeyA()",
                  ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(Registry, KeyObjectRecordsItsLastCallAndClosesItsHandle)
{
    WriteString(kUserPath, "Name", "x", false);
    HKEY handle = nullptr;
    {
        // The key records its last call: Operation names it, Code holds its result and Failed
        // reports it. A ReadString that throws still updates all three.
        RegistryKey key;
        key.OpenKey(HKEY_CURRENT_USER, kUserSubkey, KEY_QUERY_VALUE);
        EXPECT_EQ(key.Operation(), L"RegOpenKeyExA()");
        EXPECT_EQ(key.SuccessMessage(), L"RegOpenKeyExA() succeeded.");
        // The handle is kept past the scope to show that the destructor closed it: querying it
        // afterwards gives ERROR_INVALID_HANDLE.
        handle = key.Handle();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(key.ReadString("Name", false), "x");
        EXPECT_EQ(key.ValueType(), static_cast<DWORD>(REG_SZ));
        EXPECT_THROW(key.ReadString("Missing", false), RegException);
        EXPECT_EQ(key.Operation(), L"RegQueryValueExA()");
        EXPECT_EQ(key.Code(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
        EXPECT_TRUE(key.Failed());
        // A failed call leaves the key usable.
        EXPECT_EQ(key.ReadString("Name", false), "x");
    }
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(handle, "Name", nullptr, &type, nullptr, nullptr),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, WriteThroughOpenedSubkeyOfAParent)
{
    RegistryKey parent;
    parent.CreateKey(kUserPath, KEY_ALL_ACCESS);
    RegistryKey child;
    // The child is created relative to the parent's handle. WriteValue takes an explicit byte
    // count, 2 here, so the terminator is stored with "v".
    child.CreateKey(parent.Handle(), "Child", KEY_SET_VALUE | KEY_QUERY_VALUE);
    const std::string data("v\0", 2);
    child.WriteValue("V", REG_SZ, data.data(), 2);
    EXPECT_EQ(ReadString(User("\\Child"), "V", false), "v");
    child.DeleteValue("V");
    EXPECT_NE(QueryRaw(HKEY_CURRENT_USER, UserKey("\\Child"), "V").rc, ERROR_SUCCESS);
    // Deleting the value a second time throws, naming RegDeleteValueA() with ERROR_FILE_NOT_FOUND.
    ExpectFailure(ExpectRegException([&] { child.DeleteValue("V"); }), L"RegDeleteValueA()", ERROR_FILE_NOT_FOUND);
}

} // namespace
