#include "duriv/OleLibrary.h"

#include "duriv/DllLoader.h"

namespace {

// Never freed: COM may leave threads of its own running (the RPC library's)
// that static destructors at exit know nothing of, and the code they run
// must stay; the system frees the library with the process.
DllLoader& OleLibrary()
{
    static DllLoader* library = new DllLoader();
    if (!library->handle())
        library->load(true, "ole32.dll", false);
    return *library;
}

template <typename Function>
Function Entry(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(OleLibrary().getProc(name)));
}

// For the calls made from destructors: a library that could not be loaded
// has no session to end.
template <typename Function>
Function EntryIfPresent(const char* name) noexcept
{
    try {
        return Entry<Function>(name);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace Ole {

HRESULT CoInitializeEx(void* reserved, DWORD concurrencyModel)
{
    return Entry<HRESULT(WINAPI*)(void*, DWORD)>("CoInitializeEx")(reserved, concurrencyModel);
}

void CoUninitialize() noexcept
{
    if (auto uninitialize = EntryIfPresent<void(WINAPI*)()>("CoUninitialize"))
        uninitialize();
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, void** object)
{
    return Entry<HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**)>("CoCreateInstance")(
        classId, outer, context, interfaceId, object);
}

HRESULT OleInitialize(void* reserved)
{
    return Entry<HRESULT(WINAPI*)(void*)>("OleInitialize")(reserved);
}

void OleUninitialize() noexcept
{
    if (auto uninitialize = EntryIfPresent<void(WINAPI*)()>("OleUninitialize"))
        uninitialize();
}

}  // namespace Ole
