// VantrelInstaller: the entry point and the main installation sequence.
//
// Every installation step is an object on this function's stack whose
// destructor undoes the step unless it was kept. Any exception after the first
// step unwinds the stack and so rolls the whole installation back, newest step
// first; success is sealed in one place by keeping every step.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/RiRavRandom.h"
#include "RiRavLib/StructuredException.h"
#include "context/CmdLine.h"
#include "context/InstallParams.h"
#include "context/Process.h"
#include "context/ShellFolders.h"
#include "context/Sites.h"
#include "duriv/DllSearchPath.h"
#include "duriv/ThemeLibrary.h"
#include "installer/ControlPanel.h"
#include "installer/ProductShortcuts.h"
#include "installer/ServerInstallCommand.h"
#include "installer/SettingsFileAssociation.h"
#include "installer/StageTimes.h"
#include "installer/StartupChecks.h"
#include "installer/UninstallExistingSite.h"
#include "installer/Usage.h"
#include "package/IntegrityCheck.h"
#include "package/WriteFilesFromLzmaStream.h"
#include "transaction/ComServerStep.h"
#include "transaction/CreateDirectoryStep.h"
#include "transaction/CreateProductRegistryKey.h"
#include "transaction/FileAssociationStep.h"
#include "transaction/InstallFileStep.h"
#include "transaction/ServiceStep.h"
#include "transaction/ShortcutStep.h"
#include "transaction/UninstallerRegistrationStep.h"
#include "ui/InstallerDialog.h"

namespace {

const int kPackageResource = 130;
const int kUninstallerResource = 110;

void ReportException(const std::string& text)
{
    ConsoleLine(ToConsoleText(text));
    if (TheInstallParams().interactive)
        MessageBoxA(nullptr, text.c_str(), "Exception", MB_ICONERROR);
}

// What neither unwinding nor the handlers of main() can take: a fault in
// foreign code, an exception that cannot unwind. Reported as main() reports
// an exception; the run ends with 150 there and then.
void ReportLastResort(const char* what)
{
    ReportException(what != nullptr ? std::string("std::exception caught: ") + what
                                    : std::string("Unrecognized exception caught"));
}

// Unattended runs must have accepted the licence on the command line.
void RequireAcceptedEula()
{
    if (TheInstallParams().acceptEULA)
        return;
    std::fputs("The End-User License Agreement must be accepted with the -acceptEULA option "
               "for an unattended installation.\n",
               stderr);
    std::fflush(stderr);
    throw SilentExit{140};
}

// The proposed folder of an interactive installation: the default site's
// folder, else Program Files joined with the default folder name.
std::string ProposedInstallDir(const std::vector<SiteInfo>& sites)
{
    for (const SiteInfo& site : sites) {
        if (EqualsIgnoreCase(site.name, kBaseSiteName))
            return site.installDir;
    }
    return JoinPath(GetProgramFilesFolder(), kProductDisplayPrefix);
}

int RunInstallation()
{
    InstallParams& params = TheInstallParams();
    std::string settingsFile;

    CmdLine cmdLine(GetCommandLineW(), 7);
    params.attach(cmdLine);

    CheckInstallerIntegrity();
    MarkStage("checked");

    if (!params.interactive) {
        params.parse(kBaseSiteName, TheInstallEnvironment());
        cmdLine.getValue(L"settings", settingsFile, true);
        cmdLine.rejectLeftovers(false);
        CheckSettingsPath(settingsFile);
    }

    CheckAdministrator();
    CheckOsVersion();

    bool launchControlPanel = true;
    if (params.interactive) {
        InstallerDialogParams dialog;
        dialog.acceptEULA = params.acceptEULA;
        dialog.sites = ListSites(kBaseSiteName);
        dialog.installDir = ProposedInstallDir(dialog.sites);
        dialog.launchControlPanel = launchControlPanel;
        if (ShowInstallerDialog(dialog) != 1)
            throw SilentExit{202};
        params.acceptEULA = dialog.acceptEULA;
        launchControlPanel = dialog.launchControlPanel;
        params.installDir = TheInstallEnvironment().FullPath(dialog.installDir);
    } else {
        RequireAcceptedEula();
    }

    CreateProductRegistryKey();

    std::string& site = CurrentSiteName();
    site = SiteNameForDirectory(kBaseSiteName, params.installDir);
    const bool defaultSite = site == kBaseSiteName;

    UninstallExistingSite();

    if (defaultSite)
        params.uninstallParam = "\"-shareResWith=Lanterrow\"";
    params.mainExePath = JoinPath(params.installDir, "Vantrel.exe");
    params.uninstallerPath = JoinPath(params.installDir, "uninst.exe");

    CreateDirectoryStep installDirStep(params.installDir, false);
    WriteFilesFromLzmaStream packageFiles;
    MarkStage("package");
    packageFiles.Run(kPackageResource, params.installDir);
    MarkStage("packaged");
    InstallFileStep uninstallerStep(kUninstallerResource, "");

    const std::string startMenuFolder = JoinPath(GetProgramsFolder(), "Corvane " + site);
    CreateDirectoryStep startMenuStep(startMenuFolder, false);
    ShortcutGroup shortcuts = CreateProductShortcuts(startMenuFolder);

    std::unique_ptr<FileAssociationStep> association;
    if (defaultSite) {
        association = CreateSettingsFileAssociation();
        params.uninstallParam += RestoreFileAssociationToken();
    }
    ServiceStep serviceStep(params.mainExePath);
    ComServerStep comServerStep(JoinPath(params.installDir, "VantrelCfgManip.dll"));

    UninstallerRegistrationStep uninstallEntry(
        site, "Corvane " + site + " " + kProductVersion + " (remove only)", kProductVersion);

    MarkStage("server");
    const unsigned long serverResult = RunProcessAndWait(
        ServerInstallCommand(params.mainExePath, params.force, params.interactive, settingsFile), true, false);
    MarkStage("served");
    if (serverResult != 0)
        throw SilentExit{static_cast<int>(serverResult)};

    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

    const std::string completed = std::string(kProductDisplayPrefix) + " " + kProductVersion +
                                  " installation completed.";
    if (params.interactive)
        MessageBoxA(nullptr, (completed + "\n").c_str(), "Installation Completed", MB_ICONINFORMATION);
    ConsoleLine(completed);

    // Commit: from here on nothing is undone.
    serviceStep.Keep();
    comServerStep.Keep();
    uninstallEntry.Keep();
    if (association)
        association->Keep();
    shortcuts.Keep();
    startMenuStep.Keep();
    uninstallerStep.Keep();
    packageFiles.Commit();
    installDirStep.Keep();

    if (params.interactive && launchControlPanel)
        LaunchControlPanel();
    return 0;
}

} // namespace

int main()
{
    // Before anything can load a library: a DLL planted beside the
    // installer must never run with its rights.
    RestrictDllSearchToSystemDirectory();
    MarkStage("entry");
    // The theme library is loaded when the program starts and stays for the
    // whole run; this reference is what keeps its loader in the program.
    ThemeLibrary();
    int exitCode = 0;
    try {
        InstallStructuredExceptionTranslator();
        InstallNewHandler();
        InstallLastResort(&ReportLastResort, 150);
        RiRavRandomSession randomSource;
        exitCode = RunInstallation();
    } catch (const SilentExit& e) {
        exitCode = e.exitCode;
    } catch (const CmdLine::Err& e) {
        ConsoleLine(ToConsoleText(e.what()));
        ConsoleLine("");
        exitCode = 201;
    } catch (const std::exception& e) {
        ReportException(std::string("std::exception caught: ") + e.what());
        exitCode = 150;
    } catch (...) {
        ReportException("Unrecognized exception caught");
        exitCode = 150;
    }
    if (exitCode == 200 || exitCode == 201) {
        std::fputs(UsageText().c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    MarkStage("done");
    WriteStageTimes();
    return exitCode;
}
