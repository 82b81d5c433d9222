/*
 * Implements RegistryKey and the free registry helpers over the ANSI registry functions, using the
 * wide ones only for UTF-16 text and link checks. Every call's outcome goes through Check, which
 * records the operation name and code in the WindowsResult base and then calls ThrowIfFailed. The
 * free functions each open a stack RegistryKey for one call; its destructor closes the handle on
 * return and when an exception leaves. Text paths are split by SplitRegistryPath, and their root
 * names are mapped to an HKEY by PredefinedKey. DeleteKey first checks for a registry link, then
 * enumerates the subkeys, and removes children before their parent.
 */
#include "RiRavLib/Registry.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/RegistryData.h"
#include "RiRavLib/RegistryPath.h"
#include "RiRavLib/TextCodec.h"

namespace {

// The system takes "no name" for the root itself and for the default value.
const char* NameOrNull(const std::string& name)
{
    // The pointer borrows the caller's string, so it is used only within the call that receives
    // it.
    return name.empty() ? nullptr : name.c_str();
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool IsMultiStringType(DWORD type)
{
    return type == REG_MULTI_SZ;
}

// Names are read into a fixed buffer, as the ANSI functions return them.
const DWORD kNameCapacity = 261;

// A key made with REG_OPTION_CREATE_LINK: opened as itself, it holds the
// name of the key it stands for.
bool IsRegistryLink(HKEY key)
{
    // Only the type is needed, so no buffer is passed; an ordinary key has no such value, the
    // query fails and the result is false.
    DWORD type = REG_NONE;
    return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

// RegDeleteKey opens the name it is given, and so follows a link to the key
// it names: a link itself goes only through a handle opened on it.
void DeleteLinkItself(HKEY link)
{
    using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
    using ToErrorFn = ULONG(WINAPI*)(LONG);
    // Both entry points are looked up at run time; if either is missing,
    // ERROR_CALL_NOT_IMPLEMENTED is reported under the NtDeleteKey() name.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto deleteKey = reinterpret_cast<NtDeleteKeyFn>(GetProcAddress(ntdll, "NtDeleteKey"));
    const auto toError = reinterpret_cast<ToErrorFn>(GetProcAddress(ntdll, "RtlNtStatusToDosError"));
    if (!deleteKey || !toError)
        ThrowIfWindowsCallFailed(L"NtDeleteKey()", ERROR_CALL_NOT_IMPLEMENTED);
    // The handle must carry DELETE access, which DeleteKey requests when it opens the link; a
    // nonzero NTSTATUS is turned into a Win32 error code before it is reported.
    const LONG status = deleteKey(link);
    if (status != 0)
        ThrowIfWindowsCallFailed(L"NtDeleteKey()", toError(status));
}

} // namespace

HKEY PredefinedKey(const std::string& rootName)
{
    const unsigned long value = PredefinedKeyValue(rootName);
    if (value == 0)
        return nullptr;
    // The predefined keys are negative 32-bit values, so the value goes through LONG before
    // LONG_PTR to sign-extend on 64-bit builds: 0x80000002 becomes the HKEY_LOCAL_MACHINE handle
    // value.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
}

RegistryKey::~RegistryKey()
{
    Close();
}

void RegistryKey::Close()
{
    // Close does nothing without a handle, so the destructor and every OpenKey and CreateKey may
    // call it.
    if (m_handle) {
        RegCloseKey(m_handle);
        m_handle = nullptr;
    }
}

void RegistryKey::Check(const wchar_t* operation, unsigned long code)
{
    // The code is recorded before any throw, so after a failure the key still reports which call
    // failed and why; a success overwrites an older failure.
    SetResult(operation, code);
    ThrowIfFailed();
}

void RegistryKey::OpenKey(const std::string& path, REGSAM access)
{
    const RegistryPath p = SplitRegistryPath(path);
    // An unknown root name gives a null HKEY, which the system rejects and which is reported under
    // RegOpenKeyExA().
    OpenKey(PredefinedKey(p.rootName), p.subkey, access);
}

void RegistryKey::OpenKey(HKEY parent, const std::string& subkey, REGSAM access, DWORD options)
{
    // Closing first means a failed open leaves the key with no handle rather than the previous
    // one.
    Close();
    HKEY handle = nullptr;
    const LONG rc = RegOpenKeyExA(parent, NameOrNull(subkey), options, access, &handle);
    if (rc == ERROR_SUCCESS)
        m_handle = handle;
    Check(L"RegOpenKeyExA()", static_cast<unsigned long>(rc));
}

void RegistryKey::CreateKey(const std::string& path, REGSAM access, SECURITY_ATTRIBUTES* securityAttributes)
{
    const RegistryPath p = SplitRegistryPath(path);
    CreateKey(PredefinedKey(p.rootName), p.subkey, access, securityAttributes);
}

void RegistryKey::CreateKey(HKEY root, const std::string& subkey, REGSAM access,
                            SECURITY_ATTRIBUTES* securityAttributes)
{
    Close();
    HKEY handle = nullptr;
    DWORD disposition = 0;
    // The class is null and the key non-volatile; an existing key is opened, and the disposition
    // tells the two cases apart.
    const LONG rc = RegCreateKeyExA(root, NameOrNull(subkey), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                    securityAttributes, &handle, &disposition);
    if (rc == ERROR_SUCCESS) {
        m_handle = handle;
        m_disposition = disposition;
    }
    Check(L"RegCreateKeyExA()", static_cast<unsigned long>(rc));
}

void RegistryKey::QueryValue(const std::string& valueName, bool (*typeAccepted)(DWORD))
{
    m_valueData.clear();
    DWORD type = REG_NONE;
    DWORD size = 0;
    // This first call has no data buffer and only learns the type and the byte size.
    LONG rc = RegQueryValueExA(m_handle, NameOrNull(valueName), nullptr, &type, nullptr, &size);
    Check(L"RegQueryValueExA()", static_cast<unsigned long>(rc));
    m_valueType = type;
    // m_valueType already holds the actual type, so a caller can see what the rejected value was.
    if (!typeAccepted(type))
        Check(L"RegQueryValueExA()", ERROR_INVALID_DATATYPE);

    // One spare byte so that the buffer is never empty; the size passed on is
    // the one the system asked for.
    std::string buffer(static_cast<size_t>(size) + 1, '\0');
    // If the value grows between the two calls, this call fails and Check throws rather than
    // returning truncated data.
    rc = RegQueryValueExA(m_handle, NameOrNull(valueName), nullptr, &type,
                          reinterpret_cast<BYTE*>(&buffer[0]), &size);
    Check(L"RegQueryValueExA()", static_cast<unsigned long>(rc));
    // size now holds the bytes actually written, so the spare byte is dropped.
    buffer.resize(size);
    m_valueType = type;
    m_valueData.swap(buffer);
}

std::string RegistryKey::ReadString(const std::string& valueName, bool expand)
{
    QueryValue(valueName, IsStringType);
    std::string text;
    if (!ParseStringData(m_valueData, text))
        Check(L"RegQueryValueExA()", ERROR_INVALID_DATA);
    // REG_SZ data, no request to expand, or an empty text is returned as stored.
    if (m_valueType != REG_EXPAND_SZ || !expand || text.empty())
        return text;

    // With no buffer the call returns the size it needs; 0 means failure, and the error is taken
    // from GetLastError.
    const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
    if (needed == 0)
        Check(L"ExpandEnvironmentStringsA()", GetLastError());
    // The buffer is two bytes longer than the reported need and the call is allowed one byte more
    // than that need; the result is cut at its first zero byte below.
    std::string expanded(static_cast<size_t>(needed) + 2, '\0');
    if (ExpandEnvironmentStringsA(text.c_str(), &expanded[0], needed + 1) == 0)
        Check(L"ExpandEnvironmentStringsA()", GetLastError());
    return std::string(expanded.c_str());
}

std::wstring RegistryKey::ReadWideString(const std::string& valueName, bool expand)
{
    m_valueData.clear();
    // The ANSI value name is converted so that the same name reaches the value, while the text
    // itself comes back in UTF-16.
    const std::wstring name = WideFromAnsi(valueName);
    const wchar_t* nameOrNull = name.empty() ? nullptr : name.c_str();
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(m_handle, nameOrNull, nullptr, &type, nullptr, &size);
    Check(L"RegQueryValueExW()", static_cast<unsigned long>(rc));
    m_valueType = type;
    if (!IsStringType(type))
        Check(L"RegQueryValueExW()", ERROR_INVALID_DATATYPE);
    // size is in bytes; one spare unit keeps the buffer non-empty and leaves room for a
    // terminator.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    rc = RegQueryValueExW(m_handle, nameOrNull, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size);
    Check(L"RegQueryValueExW()", static_cast<unsigned long>(rc));
    m_valueType = type;
    // The raw UTF-16 bytes are kept so that ValueData describes what was read, as the ANSI path
    // does.
    m_valueData.assign(reinterpret_cast<const char*>(buffer.data()), size);
    // As with the ANSI data: unterminated data is malformed.
    const size_t units = size / sizeof(wchar_t);
    // For 10 bytes there are 5 units, and buffer[4] must be zero; 0 bytes give an empty text.
    if (units > 0 && buffer[units - 1] != L'\0')
        Check(L"RegQueryValueExW()", ERROR_INVALID_DATA);
    std::wstring text(buffer.c_str());
    if (type != REG_EXPAND_SZ || !expand || text.empty())
        return text;

    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0)
        Check(L"ExpandEnvironmentStringsW()", GetLastError());
    // needed + 1 units are allocated and passed, so the call has exactly the room it is told
    // about.
    std::wstring expanded(static_cast<size_t>(needed) + 1, L'\0');
    if (ExpandEnvironmentStringsW(text.c_str(), &expanded[0], needed + 1) == 0)
        Check(L"ExpandEnvironmentStringsW()", GetLastError());
    return std::wstring(expanded.c_str());
}

std::vector<std::string> RegistryKey::ReadMultiString(const std::string& valueName)
{
    QueryValue(valueName, IsMultiStringType);
    std::vector<std::string> texts;
    // Unterminated data is reported under the query's name, as ReadString does.
    if (!ParseMultiStringData(m_valueData, texts))
        Check(L"RegQueryValueExA()", ERROR_INVALID_DATA);
    return texts;
}

std::vector<std::string> RegistryKey::EnumSubKeys()
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        // The name buffer and length are reset on every pass because each call overwrites length
        // with the length of the name it returned.
        char name[kNameCapacity + 1] = {};
        DWORD length = kNameCapacity;
        const LONG rc = RegEnumKeyExA(m_handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // ERROR_NO_MORE_ITEMS marks the end of the list and is never thrown; any other failure,
        // such as a name too long for the buffer, throws.
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        Check(L"RegEnumKeyExA()", static_cast<unsigned long>(rc));
        names.emplace_back(name, length);
    }
    // The last call made, ERROR_NO_MORE_ITEMS, was never recorded, so success is recorded for the
    // enumeration as a whole.
    SetResult(L"RegEnumKeyExA()", ERROR_SUCCESS);
    return names;
}

std::vector<RegistryValueInfo> RegistryKey::EnumValues()
{
    std::vector<RegistryValueInfo> values;
    for (DWORD index = 0;; ++index) {
        char name[kNameCapacity + 1] = {};
        DWORD length = kNameCapacity;
        DWORD type = REG_NONE;
        // Null data pointers limit the call to the name and type.
        const LONG rc = RegEnumValueA(m_handle, index, name, &length, nullptr, &type, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        Check(L"RegEnumValueA()", static_cast<unsigned long>(rc));
        values.push_back(RegistryValueInfo{std::string(name, length), type});
    }
    SetResult(L"RegEnumValueA()", ERROR_SUCCESS);
    return values;
}

void RegistryKey::WriteValue(const std::string& valueName, DWORD type, const void* data, DWORD size)
{
    // The type and bytes are passed unchecked; callers must supply data that matches the type.
    const LONG rc = RegSetValueExA(m_handle, NameOrNull(valueName), 0, type, static_cast<const BYTE*>(data), size);
    Check(L"RegSetValueExA()", static_cast<unsigned long>(rc));
}

void RegistryKey::DeleteValue(const std::string& valueName)
{
    const LONG rc = RegDeleteValueA(m_handle, NameOrNull(valueName));
    Check(L"RegDeleteValueA()", static_cast<unsigned long>(rc));
}

std::string ReadString(const std::string& path, const std::string& valueName, bool expand)
{
    RegistryKey key;
    // Only query rights are requested; the destructor closes the key on return or throw.
    key.OpenKey(path, KEY_QUERY_VALUE);
    return key.ReadString(valueName, expand);
}

std::wstring ReadWideString(const std::string& path, const std::string& valueName, bool expand)
{
    RegistryKey key;
    key.OpenKey(path, KEY_QUERY_VALUE);
    return key.ReadWideString(valueName, expand);
}

std::string ReadString(HKEY root, const std::string& subkey, const std::string& valueName, bool expand)
{
    RegistryKey key;
    key.OpenKey(root, subkey, KEY_QUERY_VALUE);
    return key.ReadString(valueName, expand);
}

std::vector<std::string> ReadMultiString(const std::string& path, const std::string& valueName)
{
    RegistryKey key;
    key.OpenKey(path, KEY_QUERY_VALUE);
    return key.ReadMultiString(valueName);
}

std::vector<std::string> ReadMultiString(HKEY root, const std::string& subkey, const std::string& valueName)
{
    RegistryKey key;
    key.OpenKey(root, subkey, KEY_QUERY_VALUE);
    return key.ReadMultiString(valueName);
}

std::vector<std::string> EnumSubKeys(const std::string& path)
{
    RegistryKey key;
    key.OpenKey(path, KEY_ENUMERATE_SUB_KEYS);
    return key.EnumSubKeys();
}

std::vector<RegistryValueInfo> EnumValues(const std::string& path)
{
    RegistryKey key;
    // Value enumeration needs KEY_QUERY_VALUE, not KEY_ENUMERATE_SUB_KEYS.
    key.OpenKey(path, KEY_QUERY_VALUE);
    return key.EnumValues();
}

void WriteString(const std::string& path, const std::string& valueName, const std::string& text, bool expand,
                 SECURITY_ATTRIBUTES* securityAttributes)
{
    const RegistryPath p = SplitRegistryPath(path);
    WriteString(PredefinedKey(p.rootName), p.subkey, valueName, text, expand, securityAttributes);
}

void WriteString(HKEY root, const std::string& subkey, const std::string& valueName, const std::string& text,
                 bool expand, SECURITY_ATTRIBUTES* securityAttributes)
{
    RegistryKey key;
    // CreateKey opens the key if it exists and creates it if it is missing.
    key.CreateKey(root, subkey, KEY_SET_VALUE, securityAttributes);
    // StringData cuts at an embedded zero and adds the terminator: "a", zero, "b" is stored as "a"
    // and a zero byte.
    const std::string data = StringData(text);
    key.WriteValue(valueName, expand ? REG_EXPAND_SZ : REG_SZ, data.data(), static_cast<DWORD>(data.size()));
}

void WriteMultiString(const std::string& path, const std::string& valueName, const std::vector<std::string>& texts)
{
    const RegistryPath p = SplitRegistryPath(path);
    WriteMultiString(PredefinedKey(p.rootName), p.subkey, valueName, texts);
}

void WriteMultiString(HKEY root, const std::string& subkey, const std::string& valueName,
                      const std::vector<std::string>& texts)
{
    RegistryKey key;
    key.CreateKey(root, subkey, KEY_SET_VALUE);
    // An empty list is written as two zero bytes.
    const std::string data = MultiStringData(texts);
    key.WriteValue(valueName, REG_MULTI_SZ, data.data(), static_cast<DWORD>(data.size()));
}

void WriteValue(const std::string& path, const std::string& valueName, DWORD type, const void* data, DWORD size)
{
    RegistryKey key;
    key.CreateKey(path, KEY_SET_VALUE);
    key.WriteValue(valueName, type, data, size);
}

void DeleteKey(const std::string& path, bool recursive)
{
    const RegistryPath p = SplitRegistryPath(path);
    DeleteKey(PredefinedKey(p.rootName), p.subkey, recursive);
}

void DeleteKey(HKEY root, const std::string& subkey, bool recursive)
{
    // An empty subkey names the root itself; a recursive delete would empty
    // the whole hive before the system refused the last step.
    if (subkey.empty())
        WindowsResult(L"RegDeleteKeyA()", ERROR_INVALID_PARAMETER).Throw();

    {
        RegistryKey key;
        // REG_OPTION_OPEN_LINK opens a link as itself instead of following it, and DELETE access
        // is there for DeleteLinkItself; a missing key makes this open throw.
        key.OpenKey(root, subkey, KEY_QUERY_VALUE | DELETE, REG_OPTION_OPEN_LINK);
        if (IsRegistryLink(key.Handle())) {
            DeleteLinkItself(key.Handle());
            // The link alone is removed; the key it names is never reached.
            return;
        }
    }

    std::vector<std::string> subkeys;
    {
        RegistryKey key;
        // The scope closes each handle before the next open or the recursion.
        key.OpenKey(root, subkey, KEY_ENUMERATE_SUB_KEYS);
        subkeys = key.EnumSubKeys();
    }

    // A non-recursive delete of a key that has subkeys keeps the key and its subkeys and removes
    // only its values.
    if (!recursive && !subkeys.empty()) {
        std::vector<RegistryValueInfo> values;
        {
            RegistryKey key;
            key.OpenKey(root, subkey, KEY_QUERY_VALUE);
            // All names are gathered before any deletion, because deleting during index-based
            // enumeration would shift the indexes.
            values = key.EnumValues();
        }
        for (const RegistryValueInfo& value : values) {
            RegistryKey key;
            key.OpenKey(root, subkey, KEY_SET_VALUE);
            key.DeleteValue(value.name);
        }
        return;
    }

    if (recursive) {
        for (const std::string& name : subkeys)
            DeleteKey(root, JoinPath(subkey, name), true);
    }
    // Reached for a recursive delete after its children, or for a non-recursive delete of a key
    // without subkeys.
    ThrowIfWindowsCallFailed(L"RegDeleteKeyA()", static_cast<unsigned long>(RegDeleteKeyA(root, subkey.c_str())));
}

std::string ReadInstallString(HKEY root, const std::string& subkey, const std::string& valueName)
{
    try {
        // Only RegException is converted; any other exception passes through unchanged.
        return ReadString(root, subkey, valueName, true);
    } catch (const RegException& e) {
        throw InstallError(e.what());
    }
}

std::string ReadInstallString(const std::string& path, const std::string& valueName)
{
    try {
        return ReadString(path, valueName, true);
    } catch (const RegException& e) {
        throw InstallError(e.what());
    }
}
