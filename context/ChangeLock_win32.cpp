/*
 * Implements the change lock as a machine-wide named mutex. The constructor opens or creates it
 * and tries it once; the destructor releases it only when this run owns it.
 */
#include "context/ChangeLock.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"

#include <windows.h>

const char kAnotherChangeRunning[] =
    "Another installation or removal of Corvane Vantrel is in progress; try again once it has ended";

namespace {

const char kName[] = "Corvane Vantrel Installation";

// The session-wide namespace of a system without terminal services has no
// "Global\" in it: there the plain name is the machine's.
HANDLE OpenLockMutex()
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, (std::string("Global\\") + kName).c_str());
    // These two errors mean the "Global\" namespace is absent, so only then is the plain name
    // tried; any other failure is thrown.
    if (!mutex && (GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_INVALID_NAME))
        mutex = CreateMutexA(nullptr, FALSE, kName);
    if (!mutex)
        throw InstallError("CreateMutex() failed: " + DescribeWindowsError(GetLastError()));
    return mutex;
}

}  // namespace

ChangeLock::ChangeLock() : m_mutex(OpenLockMutex())
{
    // A zero timeout tests the mutex and never blocks.
    switch (WaitForSingleObject(static_cast<HANDLE>(m_mutex), 0)) {
    case WAIT_OBJECT_0:
        m_state = State::Taken;
        return;
    // An abandoned mutex still passes ownership to this waiter, so this state counts as owned too.
    case WAIT_ABANDONED:
        m_state = State::TakenOver;
        return;
    case WAIT_TIMEOUT:
        m_state = State::Held;
        return;
    default:
        // The handle is closed here because a throwing constructor never runs the destructor.
        const DWORD error = GetLastError();
        CloseHandle(static_cast<HANDLE>(m_mutex));
        throw InstallError("WaitForSingleObject() failed: " + DescribeWindowsError(error));
    }
}

ChangeLock::~ChangeLock()
{
    // Releasing a mutex this run does not own would fail, so a Held lock is only closed.
    if (Owned())
        ReleaseMutex(static_cast<HANDLE>(m_mutex));
    CloseHandle(static_cast<HANDLE>(m_mutex));
}
