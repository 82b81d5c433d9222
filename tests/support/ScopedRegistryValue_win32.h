// A registry value changed (or removed) for one scope and put back exactly
// as it was afterwards: its type and bytes, since the shell keeps some of the
// values tests change as REG_EXPAND_SZ, and a later reader expands only those.
// Header-only Win32, for unit and end-to-end tests alike.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

class ScopedRegistryValue {
public:
    // text: the value to set (REG_SZ), or nothing to remove the value.
    ScopedRegistryValue(HKEY root, std::string subkey, std::string name, const std::optional<std::string>& text)
        : m_root(root), m_subkey(std::move(subkey)), m_name(std::move(name))
    {
        Save();
        if (text)
            Write(REG_SZ, text->c_str(), static_cast<DWORD>(text->size() + 1));
        else
            Remove();
    }
    // "HKEY_LOCAL_MACHINE\..." or "HKEY_CURRENT_USER\..." as the root.
    ScopedRegistryValue(const std::string& path, std::string name, const std::optional<std::string>& text)
        : ScopedRegistryValue(RootOf(path), SubkeyOf(path), std::move(name), text)
    {
    }
    // Leaves the value as it is now, and puts it back so when the scope ends,
    // whatever changed it meanwhile.
    ScopedRegistryValue(const std::string& path, std::string name)
        : m_root(RootOf(path)), m_subkey(SubkeyOf(path)), m_name(std::move(name))
    {
        Save();
    }
    ~ScopedRegistryValue()
    {
        if (m_existed)
            Write(m_type, m_saved.data(), static_cast<DWORD>(m_saved.size()));
        else
            Remove();
    }
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

private:
    static HKEY RootOf(const std::string& path)
    {
        return path.compare(0, 18, "HKEY_CURRENT_USER\\") == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    }
    static std::string SubkeyOf(const std::string& path) { return path.substr(path.find('\\') + 1); }

    void Save()
    {
        HKEY key;
        if (RegOpenKeyExA(m_root, m_subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return;  // no key, no value
        DWORD size = 0;
        if (RegQueryValueExA(key, m_name.c_str(), nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
            m_saved.assign(size, '\0');
            m_existed = RegQueryValueExA(key, m_name.c_str(), nullptr, &m_type,
                                         reinterpret_cast<BYTE*>(&m_saved[0]), &size) == ERROR_SUCCESS;
            m_saved.resize(size);
        }
        RegCloseKey(key);
    }

    void Write(DWORD type, const void* data, DWORD size)
    {
        HKEY key;
        if (RegCreateKeyExA(m_root, m_subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(key, m_name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }

    void Remove()
    {
        HKEY key;
        if (RegOpenKeyExA(m_root, m_subkey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        RegDeleteValueA(key, m_name.c_str());
        RegCloseKey(key);
    }

    HKEY m_root;
    std::string m_subkey, m_name;
    bool m_existed = false;
    DWORD m_type = REG_NONE;
    std::string m_saved;
};
