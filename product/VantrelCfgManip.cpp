// Stand-in for the configuration COM server: both registration entry points
// exist and record that they were called, together with the host process's
// command line.
#include "product/StartLog.h"

#include <cstdio>

namespace {

HMODULE g_module;

void Record(const char* entryPoint)
{
    char what[4096];
    std::snprintf(what, sizeof what, "%s %s", entryPoint, GetCommandLineA());
    RecordStart(g_module, what);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    Record("DllRegisterServer");
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    Record("DllUnregisterServer");
    return S_OK;
}
