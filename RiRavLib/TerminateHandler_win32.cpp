#include "RiRavLib/TerminateHandler.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

// Writes the terminate report to standard error and aborts. The report holds the compiler-recorded
// type name of the current exception, with what() for a std::exception, or a line saying there is
// none.
void __gnu_cxx::__verbose_terminate_handler()
{
    // A failure while reporting (a throwing what()) must not report again.
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;

    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        std::fputs("terminate called after throwing an instance of '", stderr);
        std::fputs(type->name(), stderr);
        std::fputs("'\n", stderr);
        try {
            // Rethrowing the current exception is the way its std::exception base is reached; any
            // other type lands in catch (...) and adds no what() line.
            throw;
        } catch (const std::exception& e) {
            std::fputs("  what():  ", stderr);
            std::fputs(e.what(), stderr);
            std::fputs("\n", stderr);
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}
