#include "context/ChangeLock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs f on a thread of its own (a mutex belongs to a thread, as a lock
// belongs to a run) and waits for it.
void OnAnotherThread(const std::function<void()>& f)
{
    struct Call {
        static DWORD WINAPI Run(void* f)
        {
            (*static_cast<const std::function<void()>*>(f))();
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 0, &Call::Run, const_cast<std::function<void()>*>(&f), 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(ChangeLock, OneRunAtATimeAndTheNextOnceItHasEnded)
{
    {
        const ChangeLock first;
        EXPECT_EQ(ChangeLock::State::Taken, first.state());
        OnAnotherThread([] {
            const ChangeLock second;
            EXPECT_EQ(ChangeLock::State::Held, second.state());
            EXPECT_FALSE(second.Owned());
        });
    }
    OnAnotherThread([] {
        const ChangeLock next;
        EXPECT_EQ(ChangeLock::State::Taken, next.state());
    });
}

// A run that ends without letting go (cut off) leaves the lock to the next.
TEST(ChangeLock, ALockWhoseOwnerEndedIsTakenOver)
{
    OnAnotherThread([] {
        // Never destroyed: the thread ends holding the lock.
        new ChangeLock();
    });
    const ChangeLock next;
    EXPECT_EQ(ChangeLock::State::TakenOver, next.state());
    EXPECT_TRUE(next.Owned());
}

}  // namespace
