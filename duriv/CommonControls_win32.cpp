#include "duriv/CommonControls.h"

#include "duriv/DllLoader.h"

#include <commctrl.h>

namespace {

// Loaded by whichever thread needs it first; the lock keeps a second thread
// from loading it into the same loader meanwhile. Nothing that runs while a
// library starts up calls here, so the lock never waits on the loader's.
class CommonControlsLibrary {
public:
    CommonControlsLibrary() { InitializeCriticalSection(&m_lock); }
    ~CommonControlsLibrary() { DeleteCriticalSection(&m_lock); }
    CommonControlsLibrary(const CommonControlsLibrary&) = delete;
    CommonControlsLibrary& operator=(const CommonControlsLibrary&) = delete;

    // The library, loaded on the first call; nullptr after a tolerated failure.
    DllLoader* get(bool tolerateFailure)
    {
        EnterCriticalSection(&m_lock);
        struct Unlock {
            CRITICAL_SECTION& lock;
            ~Unlock() { LeaveCriticalSection(&lock); }
        } unlock{m_lock};
        if (!m_loader.handle())
            m_loader.load(true, "comctl32.dll", tolerateFailure);
        return m_loader.handle() ? &m_loader : nullptr;
    }

private:
    CRITICAL_SECTION m_lock;
    DllLoader m_loader;
};

}  // namespace

bool InitCommonControlClasses(DWORD classes, bool tolerateFailure)
{
    static CommonControlsLibrary library;
    DllLoader* loader = library.get(tolerateFailure);
    if (!loader)
        return false;
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    InitFunction init = nullptr;
    try {
        init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(loader->getProc("InitCommonControlsEx")));
    } catch (const DllLoader::Err&) {
        if (!tolerateFailure)
            throw;
        return false;
    }
    INITCOMMONCONTROLSEX request = {sizeof request, classes};
    return init(&request) != FALSE;
}
