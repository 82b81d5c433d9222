/*
 * Feeds the writer from a decoding thread through two slots and two semaphores. m_free counts the
 * slots the thread may fill, and m_filled counts the slots ready for the writer. Both sides walk
 * the slots 0, 1, 0, … in the same order, so chunks arrive in decode order. The writer holds one
 * slot until its next call to Next, which hands it back. The destructor sets the stop flag, wakes
 * the thread, and waits for it before closing the handles.
 */
#include "package/PackageReadAhead_win32.h"

#include <process.h>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "package/LzmaPackageDecoder.h"

namespace {

HANDLE NewSemaphore(LONG initial) {
    // A maximum count of 2 matches the two slots. m_free starts at 2 and m_filled at 0.
    const HANDLE semaphore = CreateSemaphoreA(nullptr, initial, 2, nullptr);
    if (!semaphore)
        throw InstallError("Starting the package decoder failed: CreateSemaphore() failed: " +
                           DescribeWindowsError(GetLastError()));
    return semaphore;
}

void CloseIfOpen(HANDLE handle) {
    if (handle)
        CloseHandle(handle);
}

}  // namespace

PackageReadAhead::PackageReadAhead(LzmaPackageDecoder& decoder) : m_decoder(decoder) {
    // Both buffers are made before the thread starts, so the thread never allocates.
    for (Slot& slot : m_slots)
        slot.data.reset(new unsigned char[decoder.ChunkSize()]);
    try {
        m_free = NewSemaphore(2);
        m_filled = NewSemaphore(0);
        m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Decode, this, 0, nullptr));
        if (!m_thread)
            throw InstallError("Starting the package decoder failed: _beginthreadex() failed: " +
                               DescribeWindowsError(GetLastError()));
    } catch (...) {
        CloseIfOpen(m_filled);
        CloseIfOpen(m_free);
        throw;
    }
}

PackageReadAhead::~PackageReadAhead() {
    InterlockedExchange(&m_stop, 1);
    // Wakes the thread wherever it waits; it sees the stop before it
    // decodes again.
    ReleaseSemaphore(m_free, 2, nullptr);
    // The handles are closed only after the thread has ended, so it never waits on a closed
    // semaphore.
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    CloseHandle(m_filled);
    CloseHandle(m_free);
}

unsigned __stdcall PackageReadAhead::Decode(void* self) {
    static_cast<PackageReadAhead*>(self)->DecodeAll();
    return 0;
}

void PackageReadAhead::DecodeAll() {
    for (unsigned next = 0;; next ^= 1) {
        WaitForSingleObject(m_free, INFINITE);
        // The flag is checked after each wake-up, so the destructor's release ends the loop
        // without a further decode.
        if (InterlockedCompareExchange(&m_stop, 0, 0))
            return;
        Slot& slot = m_slots[next];
        try {
            slot.more = m_decoder.NextInto(slot.data.get(), slot.count);
        } catch (...) {
            // Processor faults arrive here as exceptions too: the writer's
            // thread rethrows it, and the installation rolls back there.
            slot.more = false;
            slot.failure = std::current_exception();
        }
        // The flag is read before the release, because the slot belongs to the writer from then
        // on.
        const bool last = !slot.more;
        ReleaseSemaphore(m_filled, 1, nullptr);
        if (last)
            return;
    }
}

bool PackageReadAhead::Next(const unsigned char*& chunk, std::size_t& count) {
    chunk = nullptr;
    count = 0;
    // The slot handed out by the previous call is given back only now, which is what keeps that
    // chunk valid until this call.
    if (m_holding) {
        m_holding = false;
        ReleaseSemaphore(m_free, 1, nullptr);
    }
    if (m_finished)
        return false;
    WaitForSingleObject(m_filled, INFINITE);
    Slot& slot = m_slots[m_taken];
    m_taken ^= 1;
    // The call is marked finished first because the thread has exited, and a later call would
    // otherwise wait on m_filled forever.
    if (slot.failure) {
        m_finished = true;
        std::rethrow_exception(slot.failure);
    }
    if (!slot.more) {
        m_finished = true;
        return false;
    }
    m_holding = true;
    chunk = slot.data.get();
    count = slot.count;
    return true;
}
