// The process token read through Advapi32 functions resolved by name, so
// that the installer starts on systems whose Advapi32 lacks them and the
// check then simply counts as not carried out.
#include "context/TokenGroups.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/NewHandler.h"
#include "duriv/DllLoader.h"

#include <windows.h>

#include <exception>

namespace {

using AllocateAndInitializeSidFn = BOOL(WINAPI*)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD,
                                                 DWORD, DWORD, DWORD, PSID*);
using IsValidSidFn = BOOL(WINAPI*)(PSID);
using OpenProcessTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
using EqualSidFn = BOOL(WINAPI*)(PSID, PSID);

// Holds the resolved Advapi32 entry points, the two group SIDs it allocated and the last
// TOKEN_GROUPS buffer. The pointers it hands out point into those SIDs or that buffer, so they
// stay usable only while this object lives and, for token entries, until the next TokenGroupSids
// call.
class ProcessTokenGroupSource : public TokenGroupSource {
public:
    // SIDs from AllocateAndInitializeSid go back through FreeSid and the GlobalAlloc buffer
    // through GlobalFree; unset slots are skipped.
    ~ProcessTokenGroupSource() override
    {
        for (PSID sid : m_groupSids)
            if (sid)
                FreeSid(sid);
        if (m_groups)
            GlobalFree(m_groups);
    }

    SidPointer GroupSid(TokenGroup group) override
    {
        auto allocate = Resolve<AllocateAndInitializeSidFn>(m_allocateAndInitializeSid, "AllocateAndInitializeSid");
        // Slot 0 caches Administrators and slot 1 Power Users, so a second request returns the
        // same SID without another allocation.
        PSID& sid = m_groupSids[group == TokenGroup::Administrators ? 0 : 1];
        if (sid)
            return sid;
        SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
        // Two sub-authorities are used, SECURITY_BUILTIN_DOMAIN_RID and then the alias, 544 or
        // 547; the other six are zeros.
        if (!allocate(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, GroupAliasRid(group), 0, 0, 0, 0, 0, 0, &sid)) {
            // Cleared so that neither the cache nor the destructor keeps whatever the failed call
            // left in it.
            sid = nullptr;
            throw TokenCallError("AllocateAndInitializeSid", GetLastError());
        }
        return sid;
    }

    std::vector<SidPointer> TokenGroupSids() override
    {
        auto openToken = Resolve<OpenProcessTokenFn>(m_openProcessToken, "OpenProcessToken");
        auto getInformation = Resolve<GetTokenInformationFn>(m_getTokenInformation, "GetTokenInformation");

        HANDLE token = nullptr;
        if (!openToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            throw TokenCallError("OpenProcessToken", GetLastError());
        // Closes the token on every way out of this method, the throws below included.
        struct TokenCloser {
            HANDLE h;
            ~TokenCloser() { CloseHandle(h); }
        } closer{token};

        DWORD size = 0;
        // This first call only asks for the size. Its expected failure is
        // ERROR_INSUFFICIENT_BUFFER, and any other error ends the test.
        if (!getInformation(token, TokenGroups, nullptr, 0, &size)) {
            DWORD error = GetLastError();
            if (error != ERROR_INSUFFICIENT_BUFFER)
                throw TokenCallError("GetTokenInformation", error);
        }
        // Releasing the previous buffer also ends the life of the SID pointers the previous call
        // returned. m_groups is cleared before the allocation, so a throw from it leaves nothing
        // to free twice.
        if (m_groups) {
            GlobalFree(m_groups);
            m_groups = nullptr;
        }
        m_groups = AllocateTokenBuffer(size);
        if (!getInformation(token, TokenGroups, m_groups, size, &size))
            throw TokenCallError("GetTokenInformation", GetLastError());

        const TOKEN_GROUPS* groups = static_cast<const TOKEN_GROUPS*>(m_groups);
        std::vector<SidPointer> sids;
        sids.reserve(groups->GroupCount);
        for (DWORD i = 0; i < groups->GroupCount; ++i)
            sids.push_back(groups->Groups[i].Sid);
        return sids;
    }

    bool IsValidSid(SidPointer sid) override
    {
        auto isValid = Resolve<IsValidSidFn>(m_isValidSid, "IsValidSid");
        // The Advapi32 prototypes take a non-const PSID, hence the cast on the opaque pointer.
        return isValid(const_cast<PSID>(sid)) != FALSE;
    }

    bool EqualSid(SidPointer a, SidPointer b) override
    {
        auto equal = Resolve<EqualSidFn>(m_equalSid, "EqualSid");
        return equal(const_cast<PSID>(a), const_cast<PSID>(b)) != FALSE;
    }

private:
    template <class Fn>
    Fn Resolve(FARPROC& slot, const char* name)
    {
        // The library load is attempted once per source, on the first resolve of any function.
        // Each address is then kept in its own slot, and an empty slot is looked up again on the
        // next call.
        if (!slot) {
            if (!m_loaded) {
                m_advapi.load("Advapi32.dll", false);
                m_loaded = true;
            }
            slot = m_advapi.getProc(name);
        }
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(slot));
    }

    DllLoader m_advapi;
    bool m_loaded = false;
    FARPROC m_allocateAndInitializeSid = nullptr;
    FARPROC m_isValidSid = nullptr;
    FARPROC m_openProcessToken = nullptr;
    FARPROC m_getTokenInformation = nullptr;
    FARPROC m_equalSid = nullptr;
    PSID m_groupSids[2] = {nullptr, nullptr};  // Administrators, Power Users
    void* m_groups = nullptr;
};

}  // namespace

void* AllocateTokenBuffer(unsigned long size)
{
    void* buffer = GlobalAlloc(GPTR, size);
    if (!buffer)
        throw BadAllocation();
    return buffer;
}

std::unique_ptr<TokenGroupSource> MakeProcessTokenGroupSource()
{
    return std::make_unique<ProcessTokenGroupSource>();
}

bool IsTokenMemberOfGroup(TokenGroup group, bool valueOnError)
{
    // The source, and with it the SIDs and token buffer, is destroyed when the test returns. This
    // outer catch also covers a failure to create the source.
    try {
        std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
        return IsTokenMemberOfGroup(*token, group, valueOnError);
    } catch (const std::exception&) {
        return valueOnError;
    }
}
