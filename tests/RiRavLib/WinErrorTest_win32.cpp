#include "RiRavLib/WinError.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(WinErrorMessage, SystemTextHasNoTrailingLineBreak)
{
    for (unsigned long code : {2UL, 5UL, 87UL}) {
        std::string text = WinErrorMessage(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), '\n') << code;
        EXPECT_NE(text.back(), '\r') << code;
    }
}

TEST(WinErrorMessage, CodeWithoutSystemTextFallsBackToBuiltinText)
{
    // 0x2000FFFF is a customer-bit code: no system message table has it.
    EXPECT_EQ(WinErrorMessage(0x2000FFFFUL), "Error errorCode 536936447 received.");
    // Table codes the system does not know keep their built-in text; either
    // way the result is never empty.
    EXPECT_FALSE(WinErrorMessage(2245).empty());
}

TEST(WinErrorMessage, KeepsTheThreadsLastError)
{
    SetLastError(1234);
    WinErrorMessage(5);
    EXPECT_EQ(GetLastError(), 1234UL);
    SetLastError(4321);
    WinErrorMessage(0x2000FFFFUL);
    EXPECT_EQ(GetLastError(), 4321UL);
}

TEST(DescribeWindowsError, ComposesHeadAndSystemText)
{
    EXPECT_EQ(DescribeWindowsError(5), "Windows error 5: " + WinErrorMessage(5));
    EXPECT_EQ(DescribeWindowsError(99999).rfind("Windows error 99999: ", 0), 0U);
    EXPECT_EQ(DescribeWindowsError(100000).rfind("Windows error 0x000186a0: ", 0), 0U);
    EXPECT_EQ(DescribeWindowsError(0x2000FFFFUL), "Windows error 0x2000ffff: Error errorCode 536936447 received.");
}
