/*
 * Finds resources in the running executable's own module and returns them in place as a pointer
 * and size, copied into a string, or inflated through Crypto++ into a file or a string. Each
 * failing Win32 step throws InstallError naming the call and the described error.
 */
#include "package/Resources.h"

#include <windows.h>

#include <cryptopp/filters.h>
#include <cryptopp/zlib.h>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "package/Win32FileSink.h"

namespace {

[[noreturn]] void ThrowLastError(const char* call) {
    // The error code is read before the message strings are built.
    const DWORD error = GetLastError();
    throw InstallError(std::string(call) + " failed: " + DescribeWindowsError(error));
}

}  // namespace

ResourceData LoadResourceData(int resourceId, const char* type) {
    const HMODULE self = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(resourceId), type);
    if (!found)
        ThrowLastError("FindResourceA()");
    const HGLOBAL loaded = LoadResource(self, found);
    if (!loaded)
        ThrowLastError("LoadResource()");
    const void* bytes = LockResource(loaded);
    if (!bytes)
        ThrowLastError("LockResource()");
    const DWORD size = SizeofResource(self, found);
    // An empty resource counts as a failure, so callers never receive zero bytes.
    if (size == 0)
        ThrowLastError("SizeofResource()");
    return {static_cast<const unsigned char*>(bytes), size};
}

std::string LoadTextResource(int resourceId) {
    const ResourceData text = LoadResourceData(resourceId, "RTF");
    return std::string(reinterpret_cast<const char*>(text.data), text.size);
}

void ExtractZlibResource(const std::string& path, int resourceId) {
    const ResourceData packed = LoadResourceData(resourceId, "BINARY");
    // The decompressor owns the sink from here on.
    CryptoPP::ZlibDecompressor inflate(new Win32FileSink(path));
    inflate.Put(packed.data, packed.size);
    // MessageEnd flushes the inflater. For Win32FileSink it also closes the file, so a deferred
    // write failure throws here.
    inflate.MessageEnd();
}

std::string InflateZlibResource(int resourceId)
{
    const ResourceData packed = LoadResourceData(resourceId, "BINARY");
    std::string inflated;
    // StringSink fills inflated, which is complete only after MessageEnd.
    CryptoPP::ZlibDecompressor inflate(new CryptoPP::StringSink(inflated));
    inflate.Put(packed.data, packed.size);
    inflate.MessageEnd();
    return inflated;
}
