#include "transaction/UninstallParam.h"

#include "context/InstallParams.h"

void AppendUninstallParam(UninstallActionKind kind, const std::string& value)
{
    TheInstallParams().uninstallParam += UninstallToken(kind, value);
}
