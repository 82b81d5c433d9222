/*
 * Feeds the process's own token and the running Windows version to the checks that take them as
 * arguments.
 */
#include "installer/StartupChecks.h"

void CheckAdministrator(const InstallParams& params)
{
    std::unique_ptr<TokenGroupSource> token = MakeProcessTokenGroupSource();
    CheckAdministrator(params, *token);
}

void CheckOsVersion(const InstallParams& params)
{
    CheckOsVersion(params, CurrentOsVersion());
}
