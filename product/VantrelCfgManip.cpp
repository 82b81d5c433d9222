// Stand-in for the configuration COM server: DllRegisterServer registers its
// class for real (CfgManipClass.h), DllUnregisterServer removes it unless
// another site's copy registered it since, and both record that they were
// called, with the host process's command line.
//
// For tests of the installer's failure paths: when the environment variable
// VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD is set, the DLL refuses to load, as a
// DLL whose initialisation fails does.
#include "product/CfgManipClass.h"
#include "product/StartLog.h"

#include <cstdio>
#include <cstring>

namespace {

HMODULE g_module;

void Record(const char* entryPoint)
{
    char what[4096];
    std::snprintf(what, sizeof what, "%s %s", entryPoint, GetCommandLineA());
    RecordStart(g_module, what);
}

LONG SetString(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

// This DLL's own path; false when it cannot be had.
bool ModulePath(char (&path)[MAX_PATH * 2])
{
    DWORD length = GetModuleFileNameA(g_module, path, sizeof path - 1);
    if (length == 0)
        return false;
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    return true;
}

LONG WriteRegistration()
{
    char path[MAX_PATH * 2];
    if (!ModulePath(path))
        return static_cast<LONG>(GetLastError());

    HKEY classKey, serverKey;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY, 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &classKey, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    result = SetString(classKey, nullptr, "Corvane Vantrel configuration manipulator");
    if (result == ERROR_SUCCESS)
        result = RegCreateKeyExA(classKey, "InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &serverKey,
                                 nullptr);
    RegCloseKey(classKey);
    if (result != ERROR_SUCCESS)
        return result;
    result = SetString(serverKey, nullptr, path);
    if (result == ERROR_SUCCESS)
        result = SetString(serverKey, "ThreadingModel", "Apartment");
    RegCloseKey(serverKey);
    return result;
}

// Another site's copy of this DLL registered the class after this one: the
// class is that copy's now, and removing this site must not break the other.
bool RegisteredByAnotherCopy()
{
    char path[MAX_PATH * 2], registered[MAX_PATH * 2];
    LONG size = sizeof registered;
    if (!ModulePath(path) ||
        RegQueryValueA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY "\\InprocServer32", registered, &size) !=
            ERROR_SUCCESS)
        return false;
    return lstrcmpiA(path, registered) != 0;
}

LONG DeleteRegistration()
{
    if (RegisteredByAnotherCopy())
        return ERROR_SUCCESS;
    LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY "\\InprocServer32");
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        return result;
    result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, VANTREL_CFGMANIP_CLASS_KEY);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        char refuse[8];
        if (ReadEnvironment("VANTREL_SAMPLE_CFGMANIP_REFUSE_LOAD", refuse, sizeof refuse))
            return FALSE;
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    Record("DllRegisterServer");
    LONG result = WriteRegistration();
    return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(result);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    Record("DllUnregisterServer");
    LONG result = DeleteRegistration();
    return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(result);
}
