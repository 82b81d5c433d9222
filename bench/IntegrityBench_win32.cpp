// IntegrityBench FILE [RUNS]
//
// Runs the installer's self-check code (the consistency scanner over a file
// handle, as VerifyModuleFileConsistency does) on FILE, RUNS times (default
// 5; the first also brings the file into the cache), and prints the best:
//   seconds=S bytes=N verified=0|1
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "package/ModuleConsistency.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: IntegrityBench FILE [RUNS]\n");
        return 2;
    }
    int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    try {
        LARGE_INTEGER frequency, t0, t1;
        QueryPerformanceFrequency(&frequency);
        double best = -1;
        bool verified = false;
        for (int i = 0; i < runs; ++i) {
            QueryPerformanceCounter(&t0);
            verified = VerifyFileConsistency(argv[1]);
            QueryPerformanceCounter(&t1);
            double s = double(t1.QuadPart - t0.QuadPart) / double(frequency.QuadPart);
            if (best < 0 || s < best)
                best = s;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExA(argv[1], GetFileExInfoStandard, &data);
        std::printf("seconds=%.6f bytes=%lu verified=%d\n", best, data.nFileSizeLow, verified ? 1 : 0);
        return verified ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "IntegrityBench: %s\n", e.what());
        return 3;
    }
}
