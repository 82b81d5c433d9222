#include "installer/StartupChecks.h"

void CheckAdministrator()
{
    std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
    CheckAdministrator(*token);
}

void CheckOsVersion()
{
    CheckOsVersion(CurrentOsVersion());
}
