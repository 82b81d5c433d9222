// The system's common controls library (list views, tooltips and the rest of
// its window classes). The installer does not import it: an unattended run
// creates no window and should not pay for loading it. The first window that
// needs one of its classes loads it from the system directory through a
// process-wide DllLoader, which keeps it until the process ends.
#pragma once

#include <windows.h>

// Registers the window classes of the ICC_* groups in classes (through the
// library's InitCommonControlsEx), loading the library on the first call.
// Without tolerateFailure a library or entry point that cannot be found
// throws DllLoader::Err; with it the result is false, and the caller goes on
// without the controls. Also false when the library refuses the classes.
bool InitCommonControlClasses(DWORD classes, bool tolerateFailure);
