// VantrelInstaller: the entry point and the main installation sequence.
//
// The parameters are settled once, before anything is installed, and handed
// down as a value. Every installation step is an object on this function's
// stack, made on one Transaction, whose destructor undoes the step while the
// transaction rolls back. Any exception after the first step unwinds the
// stack and so rolls the whole installation back, newest step first; success
// is sealed in one place by committing the transaction.
//
// A run that is ended from outside cannot unwind: each step writes ahead, to
// the run's journal, how its change is undone, and the next run for the site
// rolls a cut-off run back from it before it installs. One run at a time
// changes the machine (the change lock), so a journal found is one whose run
// has ended.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/MessageBox.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/RiRavRandom.h"
#include "RiRavLib/RunLog.h"
#include "RiRavLib/StructuredException.h"
#include "RiRavLib/TextCodec.h"
#include "context/ChangeLock.h"
#include "context/CmdLine.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "context/Process.h"
#include "context/ProductNames.h"
#include "context/ResourceIds.h"
#include "context/ShellFolders.h"
#include "context/Sites.h"
#include "context/UninstallRecord.h"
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
#include "transaction/ComServerStep.h"
#include "transaction/CreateDirectoryStep.h"
#include "transaction/CreateProductRegistryKey.h"
#include "transaction/FileAssociationStep.h"
#include "transaction/InstallFileStep.h"
#include "transaction/InstallFolderAccess.h"
#include "transaction/JournalFile.h"
#include "transaction/ServiceStep.h"
#include "transaction/ShortcutStep.h"
#include "transaction/Transaction.h"
#include "transaction/UninstallerRegistrationStep.h"
#include "transaction/WriteFilesFromLzmaStream.h"
#include "ui/InstallerDialog.h"

namespace {

// The mode as far as it is known, for the reports of main() and the last
// resort: set once, when the command line has been read.
bool g_interactive = false;

void ReportException(const std::string& text)
{
    ConsoleLine(text);
    if (g_interactive)
        ShowMessageBox(text, "Exception", MessageBoxStyle::IconError);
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
void RequireAcceptedEula(const InstallParams& params)
{
    if (params.acceptEULA)
        return;
    ConsoleErrorLine("The End-User License Agreement must be accepted with the -acceptEULA option "
                     "for an unattended installation.");
    throw SilentExit{ExitLicenceNotAccepted};
}

void LogLine(const std::string& ansiText)
{
    WriteRunLogLine(Utf8FromAnsi(ansiText));
}

// The usage text and an empty line. Written whole, with no memory to spare
// for it (UsageText); the log, when there is one, gets it line by line.
void PrintUsage()
{
    const std::string& usage = UsageText();
    std::fputs(usage.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!RunLogIsOpen())
        return;
    for (size_t start = 0; start < usage.size();) {
        size_t end = usage.find('\n', start);
        if (end == std::string::npos)
            end = usage.size();
        LogLine(usage.substr(start, end - start));
        start = end + 1;
    }
    LogLine("");
}

// Another installation or removal changes the machine: this one ends before
// it changes anything.
[[noreturn]] void RefuseWhileAnotherChangeRuns(const InstallParams& params)
{
    if (params.interactive)
        ShowMessageBox(kAnotherChangeRunning, "Installation In Progress", MessageBoxStyle::IconError);
    ConsoleLine(kAnotherChangeRunning);
    throw SilentExit{ExitAnotherChangeRunning};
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

// Opens the log that the command line asks for and writes its header;
// gives the reason when it cannot be opened.
std::string StartRunLog(const InstallParams& params)
{
    if (!params.keepLog)
        return std::string();
    try {
        OpenRunLog(params.logFile);
    } catch (const InstallError& e) {
        return e.what();
    }
    BeginRunLog(std::string(kProductDisplayPrefix) + " " + kProductVersion + " installer", params.interactive);
    return std::string();
}

// Reads the command line (and, interactive, the dialog) into the run's
// parameters, after the checks that come before anything else.
InstallParams SettleParameters(CmdLine& cmdLine, std::string& settingsFile, bool& launchControlPanel)
{
    InstallParams params;
    params.attach(cmdLine);
    g_interactive = params.interactive;

    // The log first, so that it holds all the run says, a damaged installer's
    // notice included; a log that cannot be opened is a command-line error,
    // which comes after the installer has checked itself, as all of them do.
    const std::string logFailure = StartRunLog(params);
    CheckInstallerIntegrity(params);
    MarkStage("checked");
    if (!logFailure.empty())
        throw CmdLine::Err(logFailure);

    if (!params.interactive) {
        params.parse(kBaseSiteName, TheInstallEnvironment());
        cmdLine.getExactValue("settings", settingsFile, true, "give a file whose name that code page can spell");
        cmdLine.rejectLeftovers(false);
        CheckSettingsPath(settingsFile);
    }

    CheckAdministrator(params);
    CheckOsVersion(params);

    launchControlPanel = true;
    if (params.interactive) {
        InstallerDialogParams dialog;
        dialog.acceptEULA = params.acceptEULA;
        dialog.sites = ListSites(kBaseSiteName);
        dialog.installDir = ProposedInstallDir(dialog.sites);
        dialog.launchControlPanel = launchControlPanel;
        if (ShowInstallerDialog(dialog) != 1) {
            LogLine("Dialog: closed without installing");
            throw SilentExit{ExitDialogClosed};
        }
        params.acceptEULA = dialog.acceptEULA;
        launchControlPanel = dialog.launchControlPanel;
        params.installDir = TheInstallEnvironment().FullPath(dialog.installDir);
    } else {
        RequireAcceptedEula(params);
    }

    params.siteName = SiteNameForDirectory(kBaseSiteName, params.installDir);
    if (params.interactive) {
        LogLine("Dialog: install");
        LogLine("Install folder: " + params.installDir);
        LogLine("Site: " + params.siteName);
        LogLine(std::string("Licence accepted: ") + (params.acceptEULA ? "yes" : "no"));
        LogLine(std::string("Control panel when done: ") + (launchControlPanel ? "yes" : "no"));
    }
    params.mainExePath = JoinPath(params.installDir, kMainExeName);
    params.uninstallerPath = JoinPath(params.installDir, kUninstallerName);
    return params;
}

int RunInstallation()
{
    std::string settingsFile;
    bool launchControlPanel = true;
    CmdLine cmdLine(GetCommandLineW(), 7);
    const InstallParams params = SettleParameters(cmdLine, settingsFile, launchControlPanel);
    const std::string& site = params.siteName;
    const bool defaultSite = site == kBaseSiteName;
    const ShortcutFolders shortcutFolders = NameShortcutFolders(params);

    // Held to the end of the run; taken only now, so that a dialog left open
    // keeps nobody else out.
    const ChangeLock lock;
    if (!lock.Owned())
        RefuseWhileAnotherChangeRuns(params);

    // Before anything else changes: an install folder that is a link is
    // refused, and an existing one becomes the administrators' own before
    // anything of it runs (the rollback of an interrupted run, the old
    // site's uninstaller).
    const bool installFolderWasOpen = SecureInstallFolder(params, params.installDir);
    RollBackInterruptedInstallation(params);

    CreateProductRegistryKey(params);

    JournalFile journal(site, params.installDir);
    Transaction transaction(params, journal, defaultSite ? UninstallShareToken() : std::string());

    UninstallExistingSite(params, !installFolderWasOpen);

    CreateDirectoryStep installDirStep(transaction, params.installDir, false, DirectoryAccess::Administrators);
    WriteFilesFromLzmaStream packageFiles(transaction);
    MarkStage("package");
    packageFiles.Run(IDR_PACKAGE, params.installDir);
    MarkStage("packaged");
    InstallFileStep uninstallerStep(transaction, IDR_UNINSTALLER, params.uninstallerPath);
    if (installFolderWasOpen || installDirStep.WasOpenToOthers())
        WarnOfFilesNotInstalled(transaction);

    CreateDirectoryStep startMenuStep(transaction, shortcutFolders.startMenu, false);
    ShortcutGroup shortcuts =
        CreateProductShortcuts(transaction, shortcutFolders.startMenu, shortcutFolders.adminTools);

    std::unique_ptr<FileAssociationStep> association;
    if (defaultSite) {
        association = CreateSettingsFileAssociation(transaction);
        transaction.AppendUninstallToken(RestoreFileAssociationToken());
    }
    ServiceStep serviceStep(transaction, params.mainExePath);
    ComServerStep comServerStep(transaction, JoinPath(params.installDir, kComServerName));

    UninstallerRegistrationStep uninstallEntry(
        transaction, site, "Corvane " + site + " " + kProductVersion + " (remove only)", kProductVersion);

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
        ShowMessageBox(completed + "\n", "Installation Completed", MessageBoxStyle::IconInformation);
    ConsoleLine(completed);

    // From here on nothing is undone.
    transaction.Commit();

    if (params.interactive && launchControlPanel)
        LaunchControlPanel(params.installDir);
    return ExitSuccess;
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
    int exitCode = ExitSuccess;
    try {
        InstallStructuredExceptionTranslator();
        InstallNewHandler();
        InstallLastResort(&ReportLastResort, ExitUnexpectedException);
        RiRavRandomSession randomSource;
        exitCode = RunInstallation();
    } catch (const SilentExit& e) {
        exitCode = e.exitCode;
    } catch (const CmdLine::Err& e) {
        ConsoleLine(e.what());
        ConsoleLine("");
        // Only a log that cannot be opened gets here in interactive mode: the
        // person who started the program learns why nothing opens.
        if (g_interactive)
            ShowMessageBox(e.what(), "Installation Aborted", MessageBoxStyle::IconError);
        exitCode = ExitCommandLineError;
    } catch (const std::exception& e) {
        ReportException(std::string("std::exception caught: ") + e.what());
        exitCode = ExitUnexpectedException;
    } catch (...) {
        ReportException("Unrecognized exception caught");
        exitCode = ExitUnexpectedException;
    }
    if (exitCode == ExitHelp || exitCode == ExitCommandLineError)
        PrintUsage();
    EndRunLog(static_cast<unsigned long>(exitCode));
    MarkStage("done");
    WriteStageTimes();
    return exitCode;
}
