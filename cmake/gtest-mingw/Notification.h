// GoogleTest's thread start-up gate for the MinGW win32 thread model, whose
// libstdc++ has no std::mutex or std::condition_variable. Included into every
// GoogleTest translation unit of the Windows build (GTEST_HAS_NOTIFICATION_
// tells gtest-port.h that the class is provided).
#pragma once

namespace testing {
namespace internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* m_event;  // a manual-reset event
};

} // namespace internal
} // namespace testing
