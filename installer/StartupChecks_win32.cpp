#include "installer/StartupChecks.h"

#include <exception>

bool IsTokenMemberOfGroup(TokenGroup group, bool valueOnError)
{
    try {
        std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
        return IsTokenMemberOfGroup(*token, group, valueOnError);
    } catch (const std::exception&) {
        return valueOnError;
    }
}

void CheckAdministrator()
{
    std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
    CheckAdministrator(*token);
}

void CheckOsVersion()
{
    CheckOsVersion(CurrentOsVersion());
}
