// Registry access over the ANSI registry functions. Keys are named by text
// paths with a long root name ("HKEY_LOCAL_MACHINE\SOFTWARE\Corvane", see
// RegistryPath.h) or by an open root key and a subkey path. Every failed call
// throws RegException whose text names the function ("RegOpenKeyExA()") and
// the Windows error; the key objects close their handles on every path.
// An empty value name is the key's default value.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "RiRavLib/OperationResult.h"

struct RegistryValueInfo {
    std::string name;
    DWORD type;
};

// The root key of a path's root name; null for an unknown name.
HKEY PredefinedKey(const std::string& rootName);

// One open key. As an operation result it holds the name and code of the
// last call made through it.
class RegistryKey : public WindowsResult {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // RegOpenKeyExA; an empty subkey opens the root itself. options
    // REG_OPTION_OPEN_LINK opens a registry link itself, not the key it names.
    void OpenKey(const std::string& path, REGSAM access);
    void OpenKey(HKEY parent, const std::string& subkey, REGSAM access, DWORD options = 0);
    // RegCreateKeyExA (non-volatile); an existing key is opened.
    void CreateKey(const std::string& path, REGSAM access, SECURITY_ATTRIBUTES* securityAttributes = nullptr);
    void CreateKey(HKEY root, const std::string& subkey, REGSAM access,
                   SECURITY_ATTRIBUTES* securityAttributes = nullptr);
    void Close();

    HKEY Handle() const { return m_handle; }
    // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY after CreateKey.
    DWORD Disposition() const { return m_disposition; }

    // REG_SZ or REG_EXPAND_SZ (else error 1804); REG_EXPAND_SZ is expanded
    // when asked. Data without its terminator fails with error 13.
    std::string ReadString(const std::string& valueName, bool expand);
    // The same in UTF-16, for values that name folders of the system, whose
    // names the ANSI code page may not spell.
    std::wstring ReadWideString(const std::string& valueName, bool expand);
    // REG_MULTI_SZ only (else error 1804).
    std::vector<std::string> ReadMultiString(const std::string& valueName);
    std::vector<std::string> EnumSubKeys();
    std::vector<RegistryValueInfo> EnumValues();
    void WriteValue(const std::string& valueName, DWORD type, const void* data, DWORD size);
    void DeleteValue(const std::string& valueName);

    // The type and raw bytes of the last value read.
    DWORD ValueType() const { return m_valueType; }
    const std::string& ValueData() const { return m_valueData; }

private:
    // Records the call and throws RegException when it failed.
    void Check(const wchar_t* operation, unsigned long code);
    void QueryValue(const std::string& valueName, bool (*typeAccepted)(DWORD));

    HKEY m_handle = nullptr;
    DWORD m_disposition = 0;
    DWORD m_valueType = REG_NONE;
    std::string m_valueData;
};

// The path-style calls other parts use. Each opens the key it needs for the
// one call and closes it again.
std::string ReadString(const std::string& path, const std::string& valueName, bool expand);
std::string ReadString(HKEY root, const std::string& subkey, const std::string& valueName, bool expand);
std::wstring ReadWideString(const std::string& path, const std::string& valueName, bool expand);
std::vector<std::string> ReadMultiString(const std::string& path, const std::string& valueName);
std::vector<std::string> ReadMultiString(HKEY root, const std::string& subkey, const std::string& valueName);
std::vector<std::string> EnumSubKeys(const std::string& path);
std::vector<RegistryValueInfo> EnumValues(const std::string& path);

// The key is created when missing. WriteString stores the terminator too.
void WriteString(const std::string& path, const std::string& valueName, const std::string& text, bool expand,
                 SECURITY_ATTRIBUTES* securityAttributes = nullptr);
void WriteString(HKEY root, const std::string& subkey, const std::string& valueName, const std::string& text,
                 bool expand, SECURITY_ATTRIBUTES* securityAttributes = nullptr);
void WriteMultiString(const std::string& path, const std::string& valueName, const std::vector<std::string>& texts);
void WriteMultiString(HKEY root, const std::string& subkey, const std::string& valueName,
                      const std::vector<std::string>& texts);
void WriteValue(const std::string& path, const std::string& valueName, DWORD type, const void* data, DWORD size);

// Recursive: the key and everything under it. Not recursive: a key without
// subkeys is deleted; a key with subkeys keeps them and loses only its own
// values. A root key itself (empty subkey path) is never deleted: that fails
// with ERROR_INVALID_PARAMETER under "RegDeleteKeyA()" before anything changes.
// A registry link (the key itself or one under it) is deleted as a link
// ("NtDeleteKey()" when that fails), never followed out of the tree to the
// key it names.
void DeleteKey(const std::string& path, bool recursive);
void DeleteKey(HKEY root, const std::string& subkey, bool recursive);

// ReadString with expansion, for installer steps: a RegException comes out
// as InstallError with the same text.
std::string ReadInstallString(HKEY root, const std::string& subkey, const std::string& valueName);
std::string ReadInstallString(const std::string& path, const std::string& valueName);
