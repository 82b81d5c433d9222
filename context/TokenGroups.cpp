/*
 * Runs the membership test against whatever TokenGroupSource it is given. The group's SID is
 * fetched first and then compared with each token group SID in turn until one matches.
 * IsTokenMemberOfGroup wraps the test and turns any std::exception into the caller's chosen
 * answer.
 */
#include "context/TokenGroups.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"

#include <exception>

unsigned long GroupAliasRid(TokenGroup group)
{
    // Any value other than Administrators gives 547, so PowerUsers maps there.
    return group == TokenGroup::Administrators ? 544 : 547;
}

InstallError TokenCallError(const std::string& call, unsigned long errorCode)
{
    return InstallError(call + "() failed: " + DescribeWindowsError(errorCode));
}

bool TokenHasGroup(TokenGroupSource& source, TokenGroup group)
{
    const bool administrators = group == TokenGroup::Administrators;
    SidPointer target = source.GroupSid(group);
    // A null group SID would reach EqualSid, which reads through it: no test
    // can be made without one, whichever group is asked for.
    if (!target)
        throw InstallError("AllocateAndInitializeSid() failed: NULL SID returned.");
    // Only the Administrators test validates SIDs, both the target and each token entry; for Power
    // Users they go to EqualSid unchecked.
    if (administrators && !source.IsValidSid(target))
        throw InstallError("AllocateAndInitializeSid() failed: Invalid SID returned.");

    for (SidPointer sid : source.TokenGroupSids()) {
        if (!sid)
            continue;
        if (administrators && !source.IsValidSid(sid))
            continue;
        if (source.EqualSid(sid, target))
            return true;
    }
    // An empty group list, or one holding only null entries, gives false.
    return false;
}

bool IsTokenMemberOfGroup(TokenGroupSource& source, TokenGroup group, bool valueOnError)
{
    try {
        return TokenHasGroup(source, group);
    } catch (const std::exception&) {
        return valueOnError;
    }
}
