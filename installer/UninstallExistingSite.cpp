/*
 * Holds the removal decisions that need no system calls: which uninstaller runs, the failure text
 * of its run, and the name and command lines of the temporary copy.
 */
#include "installer/UninstallExistingSite.h"

#include "RiRavLib/NumberText.h"
#include "context/ExitCodes.h"

// Example: "4.10" and "4.07" qualify, "4.06" does not, and an empty version counts as older.
bool UsesRegisteredUninstaller(const std::string& installedVersion)
{
    // std::string compares through char_traits<char>, which orders bytes as
    // unsigned values: a plain byte-wise comparison.
    return !(installedVersion < std::string("4.07"));
}

std::string UninstallFailureText(const std::string& errorText, unsigned long result)
{
    std::string text = errorText;
    // A non-empty errorText is used whatever the result is, zero included.
    if (text.empty()) {
        if (result == UninstallSucceeded)
            return text;
        text = "Uninstaller failed with error code " + std::to_string(result);
        if (result == UninstallLoadingFailed)
            text += ": Loading uninstallation information failed";
        else if (result == UninstallPartlyFailed)
            text += ": Uninstallation failed partally or completely";
    }
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string TemporaryUninstallerName(unsigned long randomValue)
{
    // Example: 12345 % 9999 = 2346 gives "uninst2346.exe"; the number part can never be 9999.
    return "uninst" + DecimalText(randomValue % 9999, 4) + ".exe";
}

std::string TemporaryUninstallerCommandLine(const std::string& uninstallerPath, const std::string& siteName)
{
    return "\"" + uninstallerPath + "\" \"" + siteName + "\"";
}

std::string InterruptedRollbackCommandLine(const std::string& uninstallerPath, const std::string& siteName)
{
    return TemporaryUninstallerCommandLine(uninstallerPath, siteName) + " -interrupted";
}
