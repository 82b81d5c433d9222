// A token made of named SIDs, for the group-membership walk.
#pragma once

#include "RiRavLib/Exceptions.h"
#include "context/TokenGroups.h"

#include <map>
#include <string>
#include <vector>

// SIDs are strings; "bad:..." ones are invalid. Equality compares the texts,
// and the fake records which SIDs it was asked to compare.
class FakeToken : public TokenGroupSource {
public:
    std::map<TokenGroup, std::string> groupSids{{TokenGroup::Administrators, "S-1-5-32-544"},
                                                {TokenGroup::PowerUsers, "S-1-5-32-547"}};
    std::vector<const char*> tokenGroups;  // nullptr entries allowed
    bool nullGroupSid = false;
    const char* groupSidFailure = nullptr;  // InstallError text from GroupSid
    const char* tokenFailure = nullptr;     // InstallError text from TokenGroupSids
    std::vector<std::string> compared;

    SidPointer GroupSid(TokenGroup group) override
    {
        if (groupSidFailure)
            throw InstallError(groupSidFailure);
        return nullGroupSid ? nullptr : groupSids.at(group).c_str();
    }
    std::vector<SidPointer> TokenGroupSids() override
    {
        if (tokenFailure)
            throw InstallError(tokenFailure);
        return std::vector<SidPointer>(tokenGroups.begin(), tokenGroups.end());
    }
    bool IsValidSid(SidPointer sid) override { return std::string(Text(sid)).rfind("bad:", 0) != 0; }
    bool EqualSid(SidPointer a, SidPointer b) override
    {
        compared.push_back(Text(a));
        std::string x = Text(a), y = Text(b);
        if (x.rfind("bad:", 0) == 0)
            x = x.substr(4);
        return x == y;
    }

private:
    static const char* Text(SidPointer sid) { return static_cast<const char*>(sid); }
};
