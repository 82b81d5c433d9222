// What tests need to see the sample product's effects on the machine: where
// the build put its files, the services of the service control manager with
// their programs, and the registration of its COM class.
#pragma once

#include "product/CfgManipClass.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// A file of the sample product as the build assembled it (<build>\payload),
// for a test program at <build>\tests\<folder>\<name>.exe.
inline std::string SampleProductFile(const std::string& name)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    for (int i = 0; i < 3; ++i)
        dir = dir.substr(0, dir.find_last_of('\\'));
    return dir + "\\payload\\" + name;
}

// Every service of the service control manager: name -> binary path as
// registered.
inline std::map<std::string, std::string> InstalledServices()
{
    std::map<std::string, std::string> services;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_CONNECT);
    if (!manager)
        return services;
    std::vector<std::string> names;
    DWORD resume = 0;
    for (;;) {
        std::vector<BYTE> buffer(64 * 1024);
        DWORD needed = 0, count = 0;
        BOOL ok = EnumServicesStatusA(manager, SERVICE_WIN32, SERVICE_STATE_ALL,
                                      reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data()),
                                      static_cast<DWORD>(buffer.size()), &needed, &count, &resume);
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        auto* entries = reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            names.push_back(entries[i].lpServiceName);
        if (ok || error != ERROR_MORE_DATA || count == 0)
            break;
    }
    for (const std::string& name : names) {
        std::string binary;
        if (SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG)) {
            std::vector<BYTE> config(8192);
            DWORD needed = 0;
            if (QueryServiceConfigA(service, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config.data()),
                                    static_cast<DWORD>(config.size()), &needed)) {
                const char* path = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config.data())->lpBinaryPathName;
                binary = path ? path : "";
            }
            CloseServiceHandle(service);
        }
        services[name] = binary;
    }
    CloseServiceHandle(manager);
    return services;
}

// The program of a binary path: the quoted path, or the path as it stands.
inline std::string ServiceProgram(const std::string& binaryPath)
{
    if (!binaryPath.empty() && binaryPath[0] == '"') {
        const size_t close = binaryPath.find('"', 1);
        return binaryPath.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return binaryPath;
}

// name -> binary path of the services whose program lies in the folder or
// below it (comparison ignoring case).
inline std::map<std::string, std::string> ServicesUnder(const std::string& folder)
{
    std::map<std::string, std::string> found;
    const std::string prefix = folder + "\\";
    for (const auto& service : InstalledServices()) {
        const std::string program = ServiceProgram(service.second);
        if (program.size() > prefix.size() &&
            lstrcmpiA(program.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0)
            found.insert(service);
    }
    return found;
}

inline void DeleteServicesUnder(const std::string& folder)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return;
    for (const auto& service : ServicesUnder(folder)) {
        if (SC_HANDLE handle = OpenServiceA(manager, service.first.c_str(), DELETE)) {
            DeleteService(handle);
            CloseServiceHandle(handle);
        }
    }
    CloseServiceHandle(manager);
}

// The DLL path the sample COM class is registered with; empty when the class
// is not registered.
inline std::string RegisteredCfgManipServer()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY "\\InprocServer32", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return "";
    char data[MAX_PATH * 2] = {};
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : std::string();
}

inline bool CfgManipClassKeyExists()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

inline void DeleteCfgManipClassKey()
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY "\\InprocServer32");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY);
}
