/*
 * Checks on the real system that AllocateTokenBuffer returns zero-filled memory that GlobalFree
 * releases, and that a request of almost 4 GiB throws std::bad_alloc with the text bad allocation.
 */
#include "context/TokenGroups.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <new>
#include <string>

namespace {

TEST(TokenGroupsWin32, BufferIsZeroFilledAndAFailedAllocationSaysBadAllocation)
{
    unsigned char* buffer = static_cast<unsigned char*>(AllocateTokenBuffer(64));
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    GlobalFree(buffer);

    try {
        AllocateTokenBuffer(0xFFFFFFF0ul);
        ADD_FAILURE() << "an allocation of almost 4 GiB succeeded";
    } catch (const std::bad_alloc& e) {
        EXPECT_EQ(std::string(e.what()), "bad allocation");
    }
}

}  // namespace
