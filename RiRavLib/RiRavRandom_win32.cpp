#include "RiRavLib/RiRavRandom.h"

#include "RiRavLib/Exceptions.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

// The marker tells an initialised source from memory that merely holds
// leftovers; it is only read with interlocked operations.
constexpr LONG kInitializedMarker = 0x471BC622;

volatile LONG g_marker = 0;
CRITICAL_SECTION g_lock;
LONG g_count = 0;
HCRYPTPROV g_provider = 0;

bool IsInitialized()
{
    return InterlockedExchangeAdd(&g_marker, 0) == kInitializedMarker;
}

} // namespace

bool RiRavRandom::Init(RiRavErrorInfo& info)
{
    if (IsInitialized()) {
        EnterCriticalSection(&g_lock);
        ++g_count;
        LeaveCriticalSection(&g_lock);
        return true;
    }

    InterlockedExchange(&g_marker, kInitializedMarker);
    InitializeCriticalSection(&g_lock);
    EnterCriticalSection(&g_lock);
    g_count = 1;
    g_provider = 0;
    if (CryptAcquireContextA(&g_provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        LeaveCriticalSection(&g_lock);
        return true;
    }
    info.AddError("RiRavRandom::Init() - CryptAcquireContext() failed");
    // A failed first Init leaves nothing behind: later calls see an
    // uninitialised source (and a later Init tries again) rather than one
    // that claims to be ready without a provider.
    g_count = 0;
    g_provider = 0;
    InterlockedExchange(&g_marker, 0);
    LeaveCriticalSection(&g_lock);
    DeleteCriticalSection(&g_lock);
    return false;
}

bool RiRavRandom::GenRandom(void* buffer, unsigned long length, RiRavErrorInfo& info)
{
    if (!IsInitialized()) {
        info.AddError("RiRavRandom::GenRandom() - not initialized");
        return false;
    }
    if (length == 0)
        return true;
    EnterCriticalSection(&g_lock);
    BOOL ok = CryptGenRandom(g_provider, length, static_cast<BYTE*>(buffer));
    LeaveCriticalSection(&g_lock);
    if (!ok) {
        info.AddError("RiRavRandom::GenRandom() - CryptGenRandom() failed");
        return false;
    }
    return true;
}

void RiRavRandom::Release()
{
    // Without an outstanding Init there is no lock to enter.
    if (!IsInitialized())
        return;
    EnterCriticalSection(&g_lock);
    LONG previous = g_count--;
    if (previous != 1) {
        LeaveCriticalSection(&g_lock);
        return;
    }
    CryptReleaseContext(g_provider, 0);
    g_provider = 0;
    InterlockedExchange(&g_marker, 0);
    LeaveCriticalSection(&g_lock);
    DeleteCriticalSection(&g_lock);
}

RiRavRandomSession::RiRavRandomSession()
{
    RiRavErrorInfo info;
    RiRavRandom::Init(info);
    if (info.Empty())
        return;
    throw RiRavRandomException(RiRavRandomInitFailureText(info));
}

RiRavRandomSession::~RiRavRandomSession()
{
    RiRavRandom::Release();
}

