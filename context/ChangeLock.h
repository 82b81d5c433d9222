// One change of the machine at a time: an installation or removal of the
// product takes this lock before it changes anything and holds it until it
// ends, so that two of them never interleave. A second one started
// meanwhile ends at once, before any change, with ExitAnotherChangeRunning
// (1618, which deployment tools read as "another installation is in
// progress, retry later").
//
// The lock is a named mutex of the machine ("Global\" namespace where the
// system has one), so the system lets go of it when its owner ends in any
// way: a run that was cut off never holds it, and the next run takes it
// over. The uninstaller that an installation starts to remove the site's
// earlier release, and the copy an uninstaller relaunches itself as, work
// for the run that holds the lock: they take it when it is free and go on
// under their starter's when it is not.
#pragma once

#include <string>

// The line of a run that finds the lock held.
extern const char kAnotherChangeRunning[];

class ChangeLock {
public:
    enum class State {
        Taken,      // free, and now this run's
        TakenOver,  // its owner had ended without letting go; now this run's
        Held,       // another living run holds it
    };

    // Tries the lock once, without waiting. Throws InstallError when the
    // mutex cannot be made or waited for.
    ChangeLock();
    // Lets go, when this run took it.
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    State state() const { return m_state; }
    bool Owned() const { return m_state != State::Held; }

private:
    void* m_mutex = nullptr;
    State m_state = State::Held;
};
