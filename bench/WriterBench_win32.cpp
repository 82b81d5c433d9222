// WriterBench PACKAGE TARGET_DIR
//
// Runs the installer's package writer on a package file mapped into memory,
// the way the installer reads its own resource in place, and prints the time
// of the run and the memory it added to the process:
//   seconds=S bytes=N dict=D pagefile_delta=P workingset_delta=W mapped=M
// pagefile_delta is the growth of the peak private memory (decoder state and
// buffers); workingset_delta also counts the pages of the mapped package that
// were read, M bytes in all. Wine reports no peak of private memory, so a
// thread samples the current figure while the writer runs and the larger of
// the two peaks is printed.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <exception>

#include "context/InstallParams.h"
#include "transaction/Transaction.h"
#include "transaction/WriteFilesFromLzmaStream.h"

namespace {

struct Peaks {
    SIZE_T pagefile;
    SIZE_T workingSet;
};

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c;
}

Peaks CurrentPeaks() {
    const PROCESS_MEMORY_COUNTERS c = Counters();
    return {c.PeakPagefileUsage, c.PeakWorkingSetSize};
}

volatile LONG g_stopSampling = 0;
volatile SIZE_T g_sampledPagefile = 0;

DWORD WINAPI SamplePagefile(void*) {
    while (!g_stopSampling) {
        const SIZE_T now = Counters().PagefileUsage;
        if (now > g_sampledPagefile)
            g_sampledPagefile = now;
        Sleep(1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: WriterBench PACKAGE TARGET_DIR\n");
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s: %lu\n", argv[1], GetLastError());
        return 1;
    }
    const DWORD size = GetFileSize(file, nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const auto* data = mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (!data) {
        std::fprintf(stderr, "cannot map %s: %lu\n", argv[1], GetLastError());
        return 1;
    }
    InstallParams params;
    params.force = true;
    params.uninstallerPath = std::string(argv[2]) + "\\uninst.exe";
    // The "Installing" lines would otherwise be timed too.
    std::freopen("NUL", "w", stdout);

    std::uint64_t produced = 0;
    for (int i = 0; i < 8; ++i)
        produced = (produced << 8) | data[12 - i];
    std::uint32_t dict = 0;
    for (int i = 0; i < 4; ++i)
        dict = (dict << 8) | data[4 - i];

    // The sampler's own memory belongs to the baseline, not to the writer.
    HANDLE sampler = CreateThread(nullptr, 0, SamplePagefile, nullptr, 0, nullptr);
    Sleep(100);
    const Peaks before = CurrentPeaks();
    const SIZE_T pagefileBefore = Counters().PagefileUsage;
    g_sampledPagefile = pagefileBefore;
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    Transaction transaction(params);
    try {
        QueryPerformanceCounter(&start);
        WriteFilesFromLzmaStream writer(transaction);
        writer.RunFromMemory(data, size, argv[2]);
        QueryPerformanceCounter(&stop);
        transaction.Commit();
    } catch (const std::exception& e) {
        g_stopSampling = 1;
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        return 1;
    }
    g_stopSampling = 1;
    WaitForSingleObject(sampler, INFINITE);
    CloseHandle(sampler);
    const Peaks after = CurrentPeaks();
    SIZE_T pagefileDelta = after.pagefile - before.pagefile;
    if (g_sampledPagefile - pagefileBefore > pagefileDelta)
        pagefileDelta = g_sampledPagefile - pagefileBefore;
    std::fprintf(stderr, "seconds=%.4f bytes=%llu dict=%lu pagefile_delta=%lu workingset_delta=%lu mapped=%lu\n",
                 double(stop.QuadPart - start.QuadPart) / double(frequency.QuadPart),
                 static_cast<unsigned long long>(produced), static_cast<unsigned long>(dict),
                 static_cast<unsigned long>(pagefileDelta),
                 static_cast<unsigned long>(after.workingSet - before.workingSet), static_cast<unsigned long>(size));
    return 0;
}
