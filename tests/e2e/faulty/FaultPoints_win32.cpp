// The fault points of VantrelFaultyInstaller.exe and
// VantrelFaultyUninstaller.exe, test builds of the installer and the
// uninstaller: the same sources compiled with the points of
// RiRavLib/FaultPoint.h, and here what they do: raise a real processor fault,
// or end the run, where the environment asks for it. Nothing here is linked
// into VantrelInstaller.exe or uninst.exe. Both programs read the same
// variables, and the uninstaller that the installer starts inherits them.
//
// VANTREL_TEST_FAULT = <kind>@<point>:<detail> or <kind>@<point>=<detail>
//   kind:   access    reads an invalid address in the program's own code
//           divide    divides an integer by zero in the program's own code
//           system    has a system DLL (kernel32's RtlMoveMemory) read an
//                     invalid address
//           cryptopp  has Crypto++ (SHA-1) read an invalid address
//           lzma      has liblzma's decoder read an invalid address
//           cut       ends the run at once, with no unwinding and no handler,
//                     as a power cut does: the job named by
//                     VANTREL_TEST_CUT_JOB (every process of the run), else
//                     this process; exit code kCutExitCode
//           hang      creates the file VANTREL_TEST_HANG_MARKER names and
//                     waits forever, for a test on the host to cut the run
//                     off itself (wineserver -k, or a killed Wine server)
//   point:  stage:<name>    at the main sequence's stage mark of that name
//                           ("package": the directory step done, the package
//                           writer about to run; "server": every step done)
//           line:<prefix>   inside the step that prints a line starting so,
//                           right after printing it
//           journal:<prefix> right after a journal statement starting so is
//                           written through, before its change begins
//   ":" matches a line or statement by its beginning, "=" by its whole text.
//
// VANTREL_TEST_FAULT_POINTS = <file>: every point reached is appended to the
// file as one line "<point>=<detail>", in the order reached, so that a test
// can stop a run at each of them in turn.
#include "RiRavLib/FaultPoint.h"

#include <windows.h>

#include <cryptopp/sha.h>
#include <lzma.h>

#include <cstdint>
#include <string>

namespace {

volatile std::uintptr_t g_badAddress = 0x10;
volatile int g_zero = 0;

// What the tests read as a run that was cut off.
const UINT kCutExitCode = 250;

std::string Environment(const char* name)
{
    char value[1024] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string RequestedFault()
{
    return Environment("VANTREL_TEST_FAULT");
}

void LogPoint(const char* point, const std::string& detail)
{
    const std::string log = Environment("VANTREL_TEST_FAULT_POINTS");
    if (log.empty())
        return;
    const HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string line = std::string(point) + "=" + detail + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

[[noreturn]] void Cut()
{
    const std::string job = Environment("VANTREL_TEST_CUT_JOB");
    if (!job.empty()) {
        const HANDLE handle = OpenJobObjectA(JOB_OBJECT_TERMINATE, FALSE, job.c_str());
        if (handle)
            TerminateJobObject(handle, kCutExitCode);
    }
    TerminateProcess(GetCurrentProcess(), kCutExitCode);
    ExitProcess(kCutExitCode);
}

[[noreturn]] void Hang()
{
    const std::string marker = Environment("VANTREL_TEST_HANG_MARKER");
    if (!marker.empty())
        CloseHandle(CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    for (;;)
        Sleep(INFINITE);
}

const void* BadPointer()
{
    return reinterpret_cast<const void*>(g_badAddress);
}

__attribute__((noinline)) void Fault(const std::string& kind)
{
    if (kind == "cut")
        Cut();
    if (kind == "hang")
        Hang();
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

// "=": the whole text; ":": a stage whole, a line or statement by its
// beginning.
bool Matches(const std::string& target, const char* point, const std::string& detail)
{
    const std::string name = point;
    if (target.compare(0, name.size(), name) != 0 || target.size() == name.size())
        return false;
    const char how = target[name.size()];
    const std::string wanted = target.substr(name.size() + 1);
    if (how == '=' || (how == ':' && name == "stage"))
        return detail == wanted;
    return how == ':' && detail.compare(0, wanted.size(), wanted) == 0;
}

} // namespace

void FaultPoint(const char* point, const std::string& detail)
{
    LogPoint(point, detail);
    const std::string request = RequestedFault();
    const size_t at = request.find('@');
    if (at != std::string::npos && Matches(request.substr(at + 1), point, detail))
        Fault(request.substr(0, at));
}
