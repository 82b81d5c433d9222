/*
 * Tests how operation results become messages and exceptions. ComResult treats an HRESULT as
 * failed when its top bit is set and prints it signed. It adds the text from ComResultText when
 * the code is in the table. WindowsResult prints its code unsigned, followed by the system's text
 * from WinErrorMessage, and a plain OperationResult says only "error code". ThrowIfComCallFailed
 * and ThrowIfWindowsCallFailed throw ComException and RegException only for failed codes, carrying
 * the message, operation, code and description.
 */
#include "RiRavLib/OperationResult.h"

#include <gtest/gtest.h>

#include <cctype>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"

namespace {

struct HResultCase {
    const char* what;
    unsigned long hresult;
    const wchar_t* text;
};

class ComResultTextTable : public ::testing::TestWithParam<HResultCase> {};

// Codes outside the table give an empty text; these include successes other than S_OK and S_FALSE,
// and plain Windows codes.
TEST_P(ComResultTextTable, GivesTheInstallersOwnText)
{
    EXPECT_EQ(ComResultText(GetParam().hresult), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComResultTextTable,
    ::testing::Values(HResultCase{"S_OK", 0x00000000ul, L"Success."},
                      HResultCase{"S_FALSE", 0x00000001ul, L"Partial success."},
                      HResultCase{"E_NOINTERFACE", 0x80004002ul, L"Interface not supported error."},
                      HResultCase{"E_POINTER", 0x80004003ul, L"Pointer not valid error."},
                      HResultCase{"E_ABORT", 0x80004004ul, L"Operation aborted error."},
                      HResultCase{"E_FAIL", 0x80004005ul, L"Unspecified error."},
                      HResultCase{"E_UNEXPECTED", 0x8000FFFFul, L"Catastrophic failure error."},
                      HResultCase{"MK_E_NOOBJECT", 0x800401E5ul,
                                  L"The object identified by this moniker could not be found."},
                      HResultCase{"E_ACCESSDENIED", 0x80070005ul, L"General access denied error."},
                      HResultCase{"E_HANDLE", 0x80070006ul, L"Handle not valid error."},
                      HResultCase{"E_INVALIDARG", 0x80070057ul, L"One or more arguments are not valid error."},
                      HResultCase{"unknown failure", 0x80040154ul, L""},
                      HResultCase{"unknown success", 2ul, L""},
                      HResultCase{"Windows code, not an HRESULT", 5ul, L""}),
    [](const ::testing::TestParamInfo<HResultCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the label becomes an underscore; for example, "unknown failure" gives unknown_failure.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

struct ComMessageCase {
    long hresult;
    bool failed;
    const wchar_t* failureMessage;
};

TEST(ComResult, FailsOnTheTopBitAndPrintsTheCodeSigned)
{
    // 0x80004005 less 2^32 is -2147467259, so E_FAIL prints negative. A code with table text ends
    // in ": " and that text; a code without it ends in the number and a full stop.
    const ComMessageCase cases[] = {
        {0, false, L"CoCreateInstance() failed: COM error: 0: Success."},
        {1, false, L"CoCreateInstance() failed: COM error: 1: Partial success."},
        {static_cast<long>(0x80004005ul - 0x100000000ll), true,
         L"CoCreateInstance() failed: COM error: -2147467259: Unspecified error."},
        // Not in the table: the message ends with the code and a full stop.
        {static_cast<long>(0x80040154ul - 0x100000000ll), true, L"CoCreateInstance() failed: COM error: -2147221164."},
        {static_cast<long>(0x80000000ul - 0x100000000ll), true, L"CoCreateInstance() failed: COM error: -2147483648."},
        {0x7FFFFFFF, false, L"CoCreateInstance() failed: COM error: 2147483647."},
    };
    // 0x7FFFFFFF has the top bit clear, so it counts as success even though it has no text;
    // SuccessMessage is the same for every code.
    for (const ComMessageCase& c : cases) {
        ComResult result(L"CoCreateInstance()", c.hresult);
        EXPECT_EQ(result.Failed(), c.failed) << c.hresult;
        EXPECT_EQ(result.HResult(), c.hresult);
        EXPECT_EQ(result.FailureMessage(), c.failureMessage);
        EXPECT_EQ(result.SuccessMessage(), L"CoCreateInstance() succeeded.");
    }
}

TEST(ComResult, AnHResultGivenAsUnsignedStillPrintsNegative)
{
    // Callers on 64-bit hosts may hand in 0x80004005 as a positive long.
    ComResult result(L"QueryInterface()", static_cast<long>(0x80004005ul));
    EXPECT_TRUE(result.Failed());
    // With a 64-bit long the cast leaves 2147500037, yet HResult() reports the 32-bit signed value
    // -2147467259.
    EXPECT_EQ(result.HResult(), -2147467259L);
    EXPECT_EQ(result.FailureMessage(), L"QueryInterface() failed: COM error: -2147467259: Unspecified error.");
}

TEST(ComResult, ThrowsComExceptionWithItsFieldsOnlyWhenFailed)
{
    EXPECT_NO_THROW(ThrowIfComCallFailed(L"Save()", 0));
    EXPECT_NO_THROW(ThrowIfComCallFailed(L"Save()", 1));
    try {
        // E_ACCESSDENIED, 0x80070005 less 2^32, is -2147024891.
        ThrowIfComCallFailed(L"Save()", static_cast<long>(0x80070005ul - 0x100000000ll));
        FAIL() << "no exception";
    } catch (const ComException& e) {
        EXPECT_EQ(e.Message(), L"Save() failed: COM error: -2147024891: General access denied error.");
        // what() gives the same message as narrow text.
        EXPECT_STREQ(e.what(), "Save() failed: COM error: -2147024891: General access denied error.");
        EXPECT_EQ(e.Operation(), L"Save()");
        EXPECT_EQ(e.ResultCode(), -2147024891L);
        EXPECT_EQ(e.Description(), L"General access denied error.");
    }
}

TEST(WindowsResult, PrintsTheCodeUnsignedWithTheSystemText)
{
    const unsigned long codes[] = {2, 5, 1804, 7, 0xC0000005ul};
    for (unsigned long code : codes) {
        WindowsResult result(L"RegOpenKeyExA()", code);
        EXPECT_TRUE(result.Failed());
        // The expected description is WinErrorMessage widened by WideFromAnsi, and the message
        // takes it after ": " with nothing added after it.
        const std::wstring description = WideFromAnsi(WinErrorMessage(code));
        ASSERT_FALSE(description.empty()) << code;
        EXPECT_EQ(result.Description(), description);
        // 0xC0000005 prints unsigned, as 3221225477, not as a negative number.
        EXPECT_EQ(result.FailureMessage(),
                  L"RegOpenKeyExA() failed: Windows error: " + std::to_wstring(code) + L": " + description);
    }
}

TEST(WindowsResult, ZeroIsSuccess)
{
    WindowsResult result(L"RegCloseKey()", 0);
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.SuccessMessage(), L"RegCloseKey() succeeded.");
    EXPECT_NO_THROW(result.ThrowIfFailed());
}

TEST(WindowsResult, ThrowsRegExceptionCarryingMessageAndFields)
{
    try {
        ThrowIfWindowsCallFailed(L"RegQueryValueExA()", 1804);
        FAIL() << "no exception";
    } catch (const RegException& e) {
        const std::wstring description = WideFromAnsi(WinErrorMessage(1804));
        EXPECT_EQ(e.Message(), L"RegQueryValueExA() failed: Windows error: 1804: " + description);
        EXPECT_EQ(e.Operation(), L"RegQueryValueExA()");
        EXPECT_EQ(e.ResultCode(), 1804ul);
        EXPECT_EQ(e.Description(), description);
    }
}

TEST(OperationResult, WithoutDomainSaysErrorCodeAndEndsWithFullStop)
{
    // Without a domain the message says "error code" and ends with a full stop; SetResult with 0
    // turns the same object into a success.
    OperationResult result(L"Frobnicate()", 42);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.FailureMessage(), L"Frobnicate() failed: error code: 42.");
    result.SetResult(L"Frobnicate()", 0);
    EXPECT_FALSE(result.Failed());
}

} // namespace
