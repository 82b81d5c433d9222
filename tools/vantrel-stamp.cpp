// vantrel-stamp FILE: writes the SHA-1 digest of a linked installer into the
// digest slot behind its consistency marker, so that the installer accepts
// itself. The build runs it as the installer's last step; a release is signed
// only afterwards, since the signature covers the slot.
//
// vantrel-stamp --verify FILE: the installer's own check, run on the build
// machine: exit 0 when the file's digest matches its slot, 1 otherwise. The
// signing step uses it to make sure a signed installer still accepts itself.
#include "package/ModuleConsistency.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    const bool verify = argc == 3 && std::strcmp(argv[1], "--verify") == 0;
    if (argc != 2 && !verify) {
        std::fprintf(stderr, "usage: vantrel-stamp FILE\n       vantrel-stamp --verify FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    try {
        if (!verify) {
            ApplyFileConsistencyDigest(path);
        } else if (!VerifyFileConsistency(path)) {
            std::fprintf(stderr, "vantrel-stamp: %s: the integrity check fails: the file is damaged or not stamped\n",
                         path);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-stamp: %s: %s\n", path, e.what());
        return 1;
    }
    return 0;
}
