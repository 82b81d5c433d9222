/*
 * Tests FilesNotInstalled, which returns the entries of the present list that no File or MainFile
 * token in the uninstall parameter names. The comparison ignores letter case and keeps the order
 * of the present list. Directory and Service tokens do not count as written files, so a file named
 * only by a Service token is still reported. An empty parameter returns every present file, and an
 * empty present list returns nothing.
 */
#include "transaction/InstallFolderAccess.h"

#include "context/UninstallRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = UninstallActionKind;

// What an upgrade finds in a folder that others could write: the package's
// files, what the product made, and what someone put there.
TEST(InstallFolderAccess, NamesTheFilesTheInstallationDidNotWrite)
{
    // This uninstall parameter mixes each token kind, including a Directory and a File outside the
    // install folder.
    const std::string param = UninstallToken(K::Directory, R"(C:\V)") + UninstallToken(K::MainFile, R"(C:\V\Vantrel.exe)") +
                              UninstallToken(K::File, R"(C:\V\readme.txt)") + UninstallToken(K::File, R"(C:\V\uninst.exe)") +
                              UninstallToken(K::Service, R"(C:\V\version.dll)") +
                              UninstallToken(K::Directory, R"(C:\Menu\Corvane Vantrel)") +
                              UninstallToken(K::File, R"(C:\Menu\Corvane Vantrel\x.lnk)");
    // README.TXT matches the recorded readme.txt despite the case; the log file and the .bak file
    // appear in no token.
    const std::vector<std::string> present = {R"(C:\V\Vantrel.exe)", R"(C:\V\version.dll)", R"(C:\V\README.TXT)",
                                              R"(C:\V\logs\server.log)", R"(C:\V\uninst.exe)", R"(C:\V\uninst.exe.bak)"};
    const std::vector<std::string> expected = {R"(C:\V\version.dll)", R"(C:\V\logs\server.log)",
                                               R"(C:\V\uninst.exe.bak)"};
    // version.dll is reported because only a Service token names it.
    EXPECT_EQ(expected, FilesNotInstalled(present, param));
    // With no tokens, nothing is counted as installed, so every present file is returned in its
    // original order.
    EXPECT_EQ(present, FilesNotInstalled(present, ""));
    EXPECT_TRUE(FilesNotInstalled({}, param).empty());
}

}  // namespace
