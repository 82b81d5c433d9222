#include "RiRavLib/Assert.h"

#include <cstdio>
#include <cstdlib>

// The host has no message boxes: the report goes to standard error and the
// process aborts, which death tests can observe.
void AssertionFailed(const char* expression, const char* file, unsigned line)
{
    std::fprintf(stderr, "Assertion failed in source file '%s', line %u:\n%s\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}
