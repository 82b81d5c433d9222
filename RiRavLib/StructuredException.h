// Processor and system faults (structured exceptions) as C++ exceptions.
//
// Once InstallStructuredExceptionTranslator() has run, a fault raised by an
// instruction of the installer's own code (an access violation, an integer
// division by zero, ...) is thrown at the faulting instruction as the class
// of its code, so it unwinds the stack - running destructors, rolling back
// steps - like any other exception and reaches the top-level handler, which
// reports what(): the name of the code.
#pragma once

#include <exception>

// The entry point installs both fault handlers together.
#include "RiRavLib/NewHandler.h"

class StructuredException : public std::exception {
public:
    explicit StructuredException(unsigned long code) : m_code(code) {}
    const char* what() const noexcept override;
    unsigned long Code() const { return m_code; }

private:
    unsigned long m_code;
};

#define RIRAV_DECLARE_SE(Name, Value)                                     \
    class Name : public StructuredException {                             \
    public:                                                               \
        static constexpr unsigned long kCode = Value;                     \
        Name() : StructuredException(kCode) {}                            \
    };

RIRAV_DECLARE_SE(SE_DatatypeMisalignment, 0x80000002UL)
RIRAV_DECLARE_SE(SE_Breakpoint, 0x80000003UL)
RIRAV_DECLARE_SE(SE_SingleStep, 0x80000004UL)
RIRAV_DECLARE_SE(SE_AccessViolation, 0xC0000005UL)
RIRAV_DECLARE_SE(SE_NoncontinuableException, 0xC0000025UL)
RIRAV_DECLARE_SE(SE_ArrayBoundsExceeded, 0xC000008CUL)
RIRAV_DECLARE_SE(SE_FltDenormalOperand, 0xC000008DUL)
RIRAV_DECLARE_SE(SE_FltDivideByZero, 0xC000008EUL)
RIRAV_DECLARE_SE(SE_FltInexactResult, 0xC000008FUL)
RIRAV_DECLARE_SE(SE_FltInvalidOperation, 0xC0000090UL)
RIRAV_DECLARE_SE(SE_FltOverflow, 0xC0000091UL)
RIRAV_DECLARE_SE(SE_FltStackCheck, 0xC0000092UL)
RIRAV_DECLARE_SE(SE_FltUnderflow, 0xC0000093UL)
RIRAV_DECLARE_SE(SE_IntDivideByZero, 0xC0000094UL)
RIRAV_DECLARE_SE(SE_IntOverflow, 0xC0000095UL)
RIRAV_DECLARE_SE(SE_PrivInstruction, 0xC0000096UL)

#undef RIRAV_DECLARE_SE

// "EXCEPTION_ACCESS_VIOLATION" and the like; "unrecognized structured
// exception" for a code without a class of its own.
const char* StructuredExceptionName(unsigned long code);

// Throws the class of the code (StructuredException itself for other codes).
[[noreturn]] void ThrowStructuredException(unsigned long code);

// Routes faults of the installer's own code into ThrowStructuredException.
// Windows only; the code that may fault must be compiled with
// -fnon-call-exceptions so that a faulting instruction can throw.
// Uses a vectored exception handler where the system has them (Windows XP
// and later), else InstallStructuredExceptionFilter().
void InstallStructuredExceptionTranslator();

// The same translation from the last-chance exception filter, for systems
// without vectored handlers: it sees only faults that no system frame
// handled, which in the installer's own code are all of them.
void InstallStructuredExceptionFilter();

// The last resort for what cannot travel as an exception to the top level:
// a fault in code that has no unwind data the translator could use (a system
// DLL, a DLL of the product), and an exception that cannot unwind through
// the frames it meets (std::terminate). Neither can be rolled back, but
// neither may end in a raw crash or a debugger: report receives the text of
// the fault or exception - what() of its class, or nullptr when it has none -
// and the process ends with exitCode. Windows only; installed after the
// translator, whose own filter it keeps in front of it.
void InstallLastResort(void (*report)(const char* what), unsigned exitCode);
