// vantrel-stamp FILE: writes the SHA-1 digest of a linked installer into the
// digest slot behind its consistency marker, so that the installer accepts
// itself. The build runs it as the installer's last step.
#include "package/ModuleConsistency.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-stamp FILE\n");
        return 2;
    }
    try {
        ApplyFileConsistencyDigest(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-stamp: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
