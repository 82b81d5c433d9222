#include "transaction/UninstallParam.h"

#include "context/InstallParams.h"

#include <gtest/gtest.h>

namespace {

TEST(AppendUninstallParam, AppendsTokensInOrderAfterWhatIsThere)
{
    TheInstallParams() = InstallParams{};
    TheInstallParams().uninstallParam = "\"-shareResWith=Lanterrow\"";
    AppendUninstallParam(UninstallActionKind::Directory, "C:\\P\\Vantrel");
    AppendUninstallParam(UninstallActionKind::MainFile, "C:\\P\\Vantrel\\Vantrel.exe");
    EXPECT_EQ(TheInstallParams().uninstallParam,
              "\"-shareResWith=Lanterrow\" \"-delDir=C:\\P\\Vantrel\" \"-delMainFile=C:\\P\\Vantrel\\Vantrel.exe\"");
    TheInstallParams() = InstallParams{};
}

TEST(AppendUninstallParam, StringOfANamedSiteStartsWithABlank)
{
    TheInstallParams() = InstallParams{};
    AppendUninstallParam(UninstallActionKind::Directory, "D:\\Vantrel-Two");
    EXPECT_EQ(TheInstallParams().uninstallParam, " \"-delDir=D:\\Vantrel-Two\"");
    TheInstallParams() = InstallParams{};
}

}  // namespace
