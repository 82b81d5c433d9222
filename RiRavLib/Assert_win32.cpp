#include "RiRavLib/Assert.h"
#include "RiRavLib/MessageBox.h"

#include <windows.h>

void AssertionFailed(const char* expression, const char* file, unsigned line)
{
    // One character is kept back so that a cut path still ends in a zero:
    // older systems do not terminate a truncated module name.
    char module[100] = {};
    GetModuleFileNameA(nullptr, module, sizeof module - 1);

    // wsprintfA never writes more than 1024 bytes.
    char text[1024];
    wsprintfA(text,
              "Assertion failed in module '%s', PID %u, source file '%s', line %u:\r\n%s\r\n"
              "The asserting thread will be terminated.",
              module, static_cast<unsigned>(GetCurrentProcessId()), file, line, expression);

    // Shown in unattended runs too: a broken invariant must not pass unseen.
    LogMessageBox(text, "Assertion failed");
    MessageBoxA(nullptr, text, "Assertion failed", MB_ICONERROR);
    ExitThread(kAssertionExitCode);
}
