#include "RiRavLib/NewHandler.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>

// Shared by the host and the Windows test programs.
TEST(InstallNewHandler, FailedAllocationThrowsBadAllocWithItsText)
{
    std::new_handler previous = std::get_new_handler();
    InstallNewHandler();
    bool thrown = false;
    try {
        // Far beyond any address space, yet not so large that the size
        // arithmetic of operator new itself rejects it.
        void* p = ::operator new(std::numeric_limits<std::size_t>::max() / 2 + 1);
        ::operator delete(p);
    } catch (const std::bad_alloc& e) {
        thrown = true;
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    std::set_new_handler(previous);
    EXPECT_TRUE(thrown);

    // Ordinary allocations are untouched by the handler.
    InstallNewHandler();
    char* small = new char[16];
    std::memset(small, 0, 16);
    delete[] small;
    std::set_new_handler(previous);
}
