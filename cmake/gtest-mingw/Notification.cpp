/*
 * Wraps a manual-reset event that starts unset, so every wait, whether before or after Notify,
 * returns once it is set.
 */
#include "Notification.h"

#include <windows.h>

namespace testing {
namespace internal {

Notification::Notification() : m_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

Notification::~Notification()
{
    if (m_event != nullptr)
        CloseHandle(m_event);
}

void Notification::Notify()
{
    SetEvent(m_event);
}

void Notification::WaitForNotification()
{
    // Waits with no timeout and ignores the wait's result.
    WaitForSingleObject(m_event, INFINITE);
}

} // namespace internal
} // namespace testing
