/*
 * Maps fault codes to names and to the exception classes declared in the header.
 * StructuredExceptionName searches kNames from the front and returns a pointer to a string
 * literal, so what() allocates nothing. ThrowStructuredException throws the derived class whose
 * kCode matches, so a catch clause can select one kind of fault. Any other code is thrown as the
 * base class, whose Code() still carries it.
 */
#include "RiRavLib/StructuredException.h"

namespace {

struct CodeName {
    unsigned long code;
    const char* name;
};

// Lists the same codes as the header's classes and the cases of ThrowStructuredException. A code
// missing here would get the unrecognized name even though it has a class.
const CodeName kNames[] = {
    {0x80000002UL, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003UL, "EXCEPTION_BREAKPOINT"},
    {0x80000004UL, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005UL, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000025UL, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC000008CUL, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008DUL, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008EUL, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008FUL, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090UL, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091UL, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092UL, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093UL, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094UL, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095UL, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096UL, "EXCEPTION_PRIV_INSTRUCTION"},
};

} // namespace

const char* StructuredExceptionName(unsigned long code)
{
    for (const CodeName& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    // Returned for every code not in kNames; a code of 0, for example, gives this text.
    return "unrecognized structured exception";
}

const char* StructuredException::what() const noexcept
{
    return StructuredExceptionName(m_code);
}

void ThrowStructuredException(unsigned long code)
{
    switch (code) {
    case SE_DatatypeMisalignment::kCode: throw SE_DatatypeMisalignment();
    case SE_Breakpoint::kCode: throw SE_Breakpoint();
    case SE_SingleStep::kCode: throw SE_SingleStep();
    case SE_AccessViolation::kCode: throw SE_AccessViolation();
    case SE_NoncontinuableException::kCode: throw SE_NoncontinuableException();
    case SE_ArrayBoundsExceeded::kCode: throw SE_ArrayBoundsExceeded();
    case SE_FltDenormalOperand::kCode: throw SE_FltDenormalOperand();
    case SE_FltDivideByZero::kCode: throw SE_FltDivideByZero();
    case SE_FltInexactResult::kCode: throw SE_FltInexactResult();
    case SE_FltInvalidOperation::kCode: throw SE_FltInvalidOperation();
    case SE_FltOverflow::kCode: throw SE_FltOverflow();
    case SE_FltStackCheck::kCode: throw SE_FltStackCheck();
    case SE_FltUnderflow::kCode: throw SE_FltUnderflow();
    case SE_IntDivideByZero::kCode: throw SE_IntDivideByZero();
    case SE_IntOverflow::kCode: throw SE_IntOverflow();
    case SE_PrivInstruction::kCode: throw SE_PrivInstruction();
    // Any other code is thrown as the base class, where Code() keeps the value and what() reads as
    // unrecognized.
    default: throw StructuredException(code);
    }
}
