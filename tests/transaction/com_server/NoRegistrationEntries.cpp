// A DLL that loads but is no COM server: it exports neither DllRegisterServer
// nor DllUnregisterServer.
#include <windows.h>

extern "C" __declspec(dllexport) int NotARegistrationEntry()
{
    return 1;
}
