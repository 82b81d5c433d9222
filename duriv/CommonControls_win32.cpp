#include "duriv/CommonControls.h"

#include "duriv/DllLoader.h"

#include <commctrl.h>

namespace {

// Never freed: a window of one of its classes may still be alive while
// static objects are destroyed at exit, and the library's code must be there
// until that window goes.
DllLoader& CommonControlsLibrary()
{
    static DllLoader* library = new DllLoader();
    return *library;
}

}  // namespace

bool InitCommonControlClasses(DWORD classes, bool tolerateFailure)
{
    DllLoader& library = CommonControlsLibrary();
    if (!library.handle() && !library.load(true, "comctl32.dll", tolerateFailure))
        return false;
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    InitFunction init = nullptr;
    try {
        init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(library.getProc("InitCommonControlsEx")));
    } catch (const DllLoader::Err&) {
        if (!tolerateFailure)
            throw;
        return false;
    }
    INITCOMMONCONTROLSEX request = {sizeof request, classes};
    return init(&request) != FALSE;
}
