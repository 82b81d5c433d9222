// The fault points of VantrelFaultyInstaller.exe, a test build of the
// installer: the same sources compiled with the points of
// RiRavLib/FaultPoint.h, and here what they do: raise a real processor fault
// where the environment asks for one. Nothing here is linked into
// VantrelInstaller.exe.
//
// VANTREL_TEST_FAULT = <kind>@<point>:<detail>
//   kind:   access    reads an invalid address in the installer's own code
//           divide    divides an integer by zero in the installer's own code
//           system    has a system DLL (kernel32's RtlMoveMemory) read an
//                     invalid address
//           cryptopp  has Crypto++ (SHA-1) read an invalid address
//           lzma      has liblzma's decoder read an invalid address
//   point:  stage:<name>    at the main sequence's stage mark of that name
//                           ("package": the directory step done, the package
//                           writer about to run; "server": every step done)
//           line:<prefix>   inside the step that prints a line starting so,
//                           right after printing it
#include "RiRavLib/FaultPoint.h"

#include <windows.h>

#include <cryptopp/sha.h>
#include <lzma.h>

#include <cstdint>
#include <string>

namespace {

volatile std::uintptr_t g_badAddress = 0x10;
volatile int g_zero = 0;

std::string RequestedFault()
{
    char value[512] = {};
    const DWORD n = GetEnvironmentVariableA("VANTREL_TEST_FAULT", value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

const void* BadPointer()
{
    return reinterpret_cast<const void*>(g_badAddress);
}

__attribute__((noinline)) void Fault(const std::string& kind)
{
    if (kind == "access") {
        volatile int value = *static_cast<const volatile int*>(BadPointer());
        (void)value;
    } else if (kind == "divide") {
        volatile int dividend = 7;
        volatile int quotient = dividend / g_zero;
        (void)quotient;
    } else if (kind == "system") {
        typedef void(WINAPI * MoveMemoryFn)(void*, const void*, SIZE_T);
        MoveMemoryFn move = reinterpret_cast<MoveMemoryFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "RtlMoveMemory")));
        char target[64];
        move(target, BadPointer(), sizeof target);
    } else if (kind == "cryptopp") {
        CryptoPP::SHA1 sha;
        sha.Update(static_cast<const CryptoPP::byte*>(BadPointer()), 4096);
        CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
        sha.Final(digest);
    } else if (kind == "lzma") {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&stream, UINT64_MAX) == LZMA_OK) {
            unsigned char out[256];
            stream.next_in = static_cast<const uint8_t*>(BadPointer());
            stream.avail_in = 4096;
            stream.next_out = out;
            stream.avail_out = sizeof out;
            const lzma_ret decoded = lzma_code(&stream, LZMA_RUN);
            (void)decoded;
            lzma_end(&stream);
        }
    }
}

// A stage is named whole; a line by its beginning.
bool Matches(const std::string& target, const char* point, const std::string& detail)
{
    const std::string name = std::string(point) + ":";
    if (target.compare(0, name.size(), name) != 0)
        return false;
    const std::string wanted = target.substr(name.size());
    return name == "line:" ? detail.compare(0, wanted.size(), wanted) == 0 : detail == wanted;
}

} // namespace

void FaultPoint(const char* point, const std::string& detail)
{
    const std::string request = RequestedFault();
    const size_t at = request.find('@');
    if (at != std::string::npos && Matches(request.substr(at + 1), point, detail))
        Fault(request.substr(0, at));
}
