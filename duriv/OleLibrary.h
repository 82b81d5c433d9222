// The OLE library (COM), which the installer does not import: only the
// shortcuts and the registration of COM servers use it, late in an
// installation, and loading it at start would keep it (and the RPC library
// under it) in memory while the package is decoded. It is loaded from the
// system directory the first time one of the operations below is called,
// and kept until the process ends. Each operation looks its entry point up
// at the call; a library or entry point that cannot be found throws
// DllLoader::Err, except in the two that end a session, which run in
// destructors and then do nothing.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace Ole {
HRESULT CoInitializeEx(void* reserved, DWORD concurrencyModel);
void CoUninitialize() noexcept;
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, void** object);
HRESULT OleInitialize(void* reserved);
void OleUninitialize() noexcept;
}  // namespace Ole
