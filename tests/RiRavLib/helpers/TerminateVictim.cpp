// Ends in std::terminate in the way its command-line argument names, with
// the support library's default terminate handler in place; it must never
// print "survived".
#include "RiRavLib/Exceptions.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// A what() that throws ends in a second terminate while the first reports.
struct ThrowingWhat : std::exception {
    const char* what() const noexcept override { throw 1; }
};

// Throwing through a noexcept function: no handler can be reached.
void Escape(const char* mode) noexcept
{
    if (std::strcmp(mode, "int") == 0)
        throw 42;
    if (std::strcmp(mode, "install-error") == 0)
        throw InstallError("the site's key is gone");
    if (std::strcmp(mode, "runtime-error") == 0)
        throw std::runtime_error("boom");
    if (std::strcmp(mode, "throwing-what") == 0)
        throw ThrowingWhat();
    if (std::strcmp(mode, "no-exception") == 0)
        std::terminate();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    Escape(argv[1]);
    std::printf("survived\n");
    return 0;
}
