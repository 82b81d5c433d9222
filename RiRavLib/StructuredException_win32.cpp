#include "RiRavLib/StructuredException.h"
#include "RiRavLib/RunLog.h"

#include <windows.h>

#include <exception>

// How a fault becomes a C++ exception without compiler support for SEH:
// the vectored handler rewrites the faulting thread's context so that, when
// the system resumes it, it runs RiRavFaultTrampoline with the code in EAX
// and (faulting address + 1) in ECX. The trampoline pushes ECX and jumps to
// RiRavThrowFromFault, so the thread looks as if the faulting instruction had
// called the thrower. The DWARF unwinder then steps from the thrower into the
// faulting frame: it looks up (return address - 1), which is exactly the
// faulting instruction, and -fnon-call-exceptions has given that instruction
// a call-site entry, so destructors and catch clauses of that frame and of
// every frame above it run as for an ordinary throw.
//
// The stack is touched only after the thread has resumed: while the handler
// runs, the words just below the faulting ESP hold the system's own copy of
// the exception record and context.

extern "C" {

// The trampoline's jump arrives with whatever alignment the faulting code had.
__attribute__((regparm(1), force_align_arg_pointer, noreturn, used)) void RiRavThrowFromFault(unsigned long code)
{
    ThrowStructuredException(code);
}

void RiRavFaultTrampoline();
}

asm(".text\n"
    ".globl _RiRavFaultTrampoline\n"
    "_RiRavFaultTrampoline:\n"
    "    pushl %ecx\n"
    "    jmp _RiRavThrowFromFault\n");

namespace {

struct ImageRange {
    DWORD begin = 0;
    DWORD end = 0;
};

// The image that holds this code: the installer's code is linked statically
// into it, and only its instructions have the unwind data the redirect needs.
ImageRange OwnImage()
{
    ImageRange range;
    MEMORY_BASIC_INFORMATION mbi;
    if (VirtualQuery(reinterpret_cast<const void*>(&OwnImage), &mbi, sizeof mbi) == 0)
        return range;
    const BYTE* base = static_cast<const BYTE*>(mbi.AllocationBase);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return range;
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return range;
    range.begin = reinterpret_cast<DWORD>(base);
    range.end = range.begin + nt->OptionalHeader.SizeOfImage;
    return range;
}

ImageRange g_ownImage;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

bool RedirectToThrow(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    CONTEXT* context = info->ContextRecord;
    DWORD code = record->ExceptionCode;

    // Informational codes (debug output, thread names) are not failures.
    if ((code & 0x80000000UL) == 0)
        return false;
    // Neither can be resumed into a throw: no stack left, or the system
    // forbids continuing.
    if (code == EXCEPTION_STACK_OVERFLOW || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0)
        return false;
    // A guard page is a one-shot signal to whoever placed it, not a failure.
    if (code == EXCEPTION_GUARD_PAGE)
        return false;
    // Faults in system DLLs belong to their own handlers, and software-raised
    // exceptions fault inside RaiseException, never in our image.
    if (context->Eip < g_ownImage.begin || context->Eip >= g_ownImage.end)
        return false;
    if ((context->ContextFlags & CONTEXT_CONTROL) != CONTEXT_CONTROL ||
        (context->ContextFlags & CONTEXT_INTEGER) != CONTEXT_INTEGER)
        return false;

    // A pending x87 exception would fault again at the thrower's first
    // floating-point instruction.
    if ((context->ContextFlags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT)
        context->FloatSave.StatusWord &= ~0x80FFUL;

    context->Ecx = context->Eip + 1;
    context->Eax = code;
    context->Eip = reinterpret_cast<DWORD>(&RiRavFaultTrampoline);
    return true;
}

LONG CALLBACK VectoredTranslator(EXCEPTION_POINTERS* info)
{
    return RedirectToThrow(info) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI UnhandledTranslator(EXCEPTION_POINTERS* info)
{
    if (RedirectToThrow(info))
        return EXCEPTION_CONTINUE_EXECUTION;
    return g_previousFilter ? g_previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void InstallStructuredExceptionTranslator()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_ownImage = OwnImage();

    typedef PVOID(WINAPI * AddVectoredExceptionHandlerFn)(ULONG, PVECTORED_EXCEPTION_HANDLER);
    AddVectoredExceptionHandlerFn addHandler = reinterpret_cast<AddVectoredExceptionHandlerFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddVectoredExceptionHandler")));
    if (addHandler != nullptr && addHandler(1, &VectoredTranslator) != nullptr)
        return;
    InstallStructuredExceptionFilter();
}

void InstallStructuredExceptionFilter()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_ownImage = OwnImage();
    g_previousFilter = SetUnhandledExceptionFilter(&UnhandledTranslator);
}

namespace {

void (*g_lastResortReport)(const char*) = nullptr;
unsigned g_lastResortExitCode = 0;
LPTOP_LEVEL_EXCEPTION_FILTER g_filterBeforeLastResort = nullptr;

[[noreturn]] void EndWithReport(const char* what)
{
    // A second failure while reporting must not start the report again.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        g_lastResortReport(what);
        EndRunLog(g_lastResortExitCode);
    }
    ExitProcess(g_lastResortExitCode);
}

// The runtime calls it when an exception found no way up the stack, with
// that exception still current.
[[noreturn]] void TerminateWithReport()
{
    const char* what = nullptr;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
    }
    EndWithReport(what);
}

LONG WINAPI LastResortFilter(EXCEPTION_POINTERS* info)
{
    if (g_filterBeforeLastResort != nullptr) {
        const LONG previous = g_filterBeforeLastResort(info);
        if (previous == EXCEPTION_CONTINUE_EXECUTION)
            return previous;
    }
    EndWithReport(StructuredExceptionName(info->ExceptionRecord->ExceptionCode));
}

} // namespace

void InstallLastResort(void (*report)(const char* what), unsigned exitCode)
{
    g_lastResortReport = report;
    g_lastResortExitCode = exitCode;
    std::set_terminate(&TerminateWithReport);
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&LastResortFilter);
    if (previous != &LastResortFilter)
        g_filterBeforeLastResort = previous;
}
