/*
 * Checks that ThrowStructuredException throws each structured exception code in kCases as its own
 * class, keeps the code, and gives the row's name both through what() and through
 * StructuredExceptionName. Codes with no class of their own must come out as the base
 * StructuredException itself, and the exact-type check rejects any subclass for them.
 */
#include "RiRavLib/StructuredException.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Compares the dynamic type exactly rather than testing for derivation: an SE_AccessViolation
// fails IsA<StructuredException>, which is what gives the base-class rows their meaning.
template <class T>
bool IsA(const StructuredException& e)
{
    return typeid(e) == typeid(T);
}

// One row: the code to throw, the text expected from both what() and the name lookup, and the
// predicate the caught object's dynamic class must pass.
struct Case {
    unsigned long code;
    const char* name;
    bool (*isExpectedClass)(const StructuredException&);
};

const Case kCases[] = {
    {0x80000002UL, "EXCEPTION_DATATYPE_MISALIGNMENT", &IsA<SE_DatatypeMisalignment>},
    {0x80000003UL, "EXCEPTION_BREAKPOINT", &IsA<SE_Breakpoint>},
    {0x80000004UL, "EXCEPTION_SINGLE_STEP", &IsA<SE_SingleStep>},
    {0xC0000005UL, "EXCEPTION_ACCESS_VIOLATION", &IsA<SE_AccessViolation>},
    {0xC0000025UL, "EXCEPTION_NONCONTINUABLE_EXCEPTION", &IsA<SE_NoncontinuableException>},
    {0xC000008CUL, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED", &IsA<SE_ArrayBoundsExceeded>},
    {0xC000008DUL, "EXCEPTION_FLT_DENORMAL_OPERAND", &IsA<SE_FltDenormalOperand>},
    {0xC000008EUL, "EXCEPTION_FLT_DIVIDE_BY_ZERO", &IsA<SE_FltDivideByZero>},
    {0xC000008FUL, "EXCEPTION_FLT_INEXACT_RESULT", &IsA<SE_FltInexactResult>},
    {0xC0000090UL, "EXCEPTION_FLT_INVALID_OPERATION", &IsA<SE_FltInvalidOperation>},
    {0xC0000091UL, "EXCEPTION_FLT_OVERFLOW", &IsA<SE_FltOverflow>},
    {0xC0000092UL, "EXCEPTION_FLT_STACK_CHECK", &IsA<SE_FltStackCheck>},
    {0xC0000093UL, "EXCEPTION_FLT_UNDERFLOW", &IsA<SE_FltUnderflow>},
    {0xC0000094UL, "EXCEPTION_INT_DIVIDE_BY_ZERO", &IsA<SE_IntDivideByZero>},
    {0xC0000095UL, "EXCEPTION_INT_OVERFLOW", &IsA<SE_IntOverflow>},
    {0xC0000096UL, "EXCEPTION_PRIV_INSTRUCTION", &IsA<SE_PrivInstruction>},
    // Codes without a class of their own, neighbours of table entries among them.
    {0xC000001DUL, "unrecognized structured exception", &IsA<StructuredException>},
    {0xC00000FDUL, "unrecognized structured exception", &IsA<StructuredException>},
    {0xC0000097UL, "unrecognized structured exception", &IsA<StructuredException>},
    {0x80000001UL, "unrecognized structured exception", &IsA<StructuredException>},
    {0UL, "unrecognized structured exception", &IsA<StructuredException>},
};

} // namespace

TEST(StructuredException, EachCodeIsThrownAsItsClassWithItsName)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            ThrowStructuredException(c.code);
            // Reached only if ThrowStructuredException returns normally; the loop then goes on
            // with the next code.
            ADD_FAILURE() << "nothing thrown for " << std::hex << c.code;
        } catch (const std::exception& e) {
            // Caught as std::exception so that an object outside the StructuredException hierarchy
            // still lands here and fails the null check below instead of escaping the test.
            const StructuredException* se = dynamic_cast<const StructuredException*>(&e);
            // ASSERT_NE returns from the whole test on failure, so the codes after a failing one
            // are not checked.
            ASSERT_NE(se, nullptr);
            EXPECT_TRUE(c.isExpectedClass(*se)) << typeid(e).name();
            EXPECT_EQ(se->Code(), c.code);
            EXPECT_STREQ(e.what(), c.name);
            EXPECT_STREQ(StructuredExceptionName(c.code), c.name);
        }
    }
}
