// The group-membership test behind the administrator check and the hints of
// the product registry key: is one of the well-known local groups among the
// groups of the process token?
//
// The walk over the token's groups is kept apart from Advapi32, so that it
// runs against any TokenGroupSource: the installer's reads the real process
// token through functions resolved at run time, tests give a list of SIDs.
#pragma once

#include "RiRavLib/Exceptions.h"

#include <memory>
#include <string>
#include <vector>

enum class TokenGroup {
    Administrators,  // BUILTIN\Administrators, alias 544
    PowerUsers       // BUILTIN\Power Users, alias 547
};

// The alias (second sub-authority under SECURITY_BUILTIN_DOMAIN_RID).
unsigned long GroupAliasRid(TokenGroup group);

// A SID, opaque to the walk.
using SidPointer = const void*;

class TokenGroupSource {
public:
    virtual ~TokenGroupSource() = default;
    // The well-known group's SID, kept alive by the source. Throws
    // InstallError "AllocateAndInitializeSid() failed: ..." when the call fails.
    virtual SidPointer GroupSid(TokenGroup group) = 0;
    // The SIDs of the process token's groups, in the token's order; null
    // entries are passed on. Throws InstallError ("OpenProcessToken() failed:
    // ...", "GetTokenInformation() failed: ...") or std::bad_alloc.
    virtual std::vector<SidPointer> TokenGroupSids() = 0;
    virtual bool IsValidSid(SidPointer sid) = 0;
    virtual bool EqualSid(SidPointer a, SidPointer b) = 0;
};

// The failure of one of the token calls: InstallError with call + "() failed: "
// and the system's description of the error code (DescribeWindowsError).
InstallError TokenCallError(const std::string& call, unsigned long errorCode);

// The test itself; failures propagate.
bool TokenHasGroup(TokenGroupSource& source, TokenGroup group);

// As TokenHasGroup, but a test that cannot be carried out (any
// std::exception) gives valueOnError: each caller decides what an unknown
// answer means for it.
bool IsTokenMemberOfGroup(TokenGroupSource& source, TokenGroup group, bool valueOnError);

// A zero-filled buffer of size bytes from GlobalAlloc (GPTR), released with
// GlobalFree; throws BadAllocation ("bad allocation") when there is none
// (Windows).
void* AllocateTokenBuffer(unsigned long size);

// The source that reads the current process token through "Advapi32.dll".
std::unique_ptr<TokenGroupSource> MakeProcessTokenGroupSource();

// Is the process token a member of the group? A test that cannot be carried
// out gives valueOnError. Advapi32 is loaded and its functions resolved by
// name when first needed (Windows).
bool IsTokenMemberOfGroup(TokenGroup group, bool valueOnError);
