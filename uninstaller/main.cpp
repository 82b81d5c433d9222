// uninst.exe: removes one site of the product by replaying, in reverse, what
// its installation recorded in the site's Uninstall entry.
//
//   uninst.exe <site> [-unat] [-log=<file>] [-result=<hex> -done=<hex>]
//   uninst.exe <site> -interrupted [-unat] [-log=<file>] [-result=<hex> -done=<hex>]
//
// The site is the whole text before the options, blanks included, or the
// quoted first argument (SiteArgument.h). With -interrupted it rolls back,
// from the site's journal, an installation that was cut off part-way (the
// installer runs it so before it installs the site again); a removal rolls
// back such an installation too, before it removes what the entry records.
// Without -unat it asks once before removing anything and shows the outcome
// in a box; every action is also one line on standard output. Results: 0
// removed; 12 the uninstallation information could not be loaded; 13 the
// removal failed partly or completely (what could go is gone, the entry
// stays so that a later run can finish); 1 the result arrives later through
// the section and event named by -result and -done; 201 the log named by
// -log could not be opened (nothing was done); 1618 another installation or
// removal runs (context/ChangeLock.h), nothing was changed.
//
// The program reads as: its options, the site's entry, then the relaunch
// (from the install directory, Relaunch.h) or the removal, and the outcome.
#include <windows.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/MessageBox.h"
#include "RiRavLib/NewHandler.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"
#include "RiRavLib/RunLog.h"
#include "RiRavLib/StructuredException.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/TextCodec.h"
#include "context/ChangeLock.h"
#include "context/CmdLine.h"
#include "context/ExitCodes.h"
#include "context/ProductNames.h"
#include "context/Sites.h"
#include "context/UninstallRecord.h"
#include "duriv/DllSearchPath.h"
#include "transaction/JournalFile.h"
#include "transaction/RebootDeletion.h"
#include "uninstaller/Relaunch.h"
#include "uninstaller/ResultHandoff.h"
#include "uninstaller/SiteArgument.h"
#include "uninstaller/Uninstallation.h"
#include "uninstaller/WindowsUninstallSystem.h"

namespace {

struct Options {
    std::string site;
    bool unattended = false;
    bool interrupted = false;  // roll back the site's cut-off installation only
    // The relaunched copy: the process that started it (inherited handle)
    // and the name of that process's file in the install directory.
    bool tempCopy = false;
    HANDLE starter = nullptr;
    std::string starterFileName;
    bool starterWaits = false;  // for the result, which must come first
    HANDLE resultSection = nullptr;
    HANDLE doneEvent = nullptr;
    std::string invalidHandoff;  // the -result and -done values, when they are no handles
    bool keepLog = false;
    std::string logFile;

    // Started by a run that holds the change lock, to do part of its work:
    // an installation hands over through the section and event, and a
    // relaunched copy works for the uninstaller that started it.
    bool WorksForLockHolder() const { return tempCopy || resultSection != nullptr; }
};

struct SiteEntry {
    std::string keyPath;  // "HKEY_LOCAL_MACHINE\...\Uninstall\<site>"
    std::string uninstallParam;
    std::string installDir;
    std::string displayName;
};

std::string FullPath(const std::string& path)
{
    const std::optional<std::string> full = SpellableSystemPath(WideFullPath(WideFromAnsi(path)));
    return WithoutTrailingBackslashes(full && !full->empty() ? *full : path);
}

std::string SiteKeyPath(const std::string& site)
{
    return std::string("HKEY_LOCAL_MACHINE\\") + UninstallKeyPath + "\\" + site;
}

bool SiteEntryExists(const std::string& site)
{
    if (site.empty() || HasPathSeparator(site))
        return false;
    try {
        RegistryKey key;
        key.OpenKey(SiteKeyPath(site), KEY_READ);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Box(const Options& options, const std::string& text, const char* caption, UINT style)
{
    if (!options.unattended)
        ShowMessageBox(text, caption, style);
}

Options ReadOptions()
{
    const UninstallerArguments arguments = SplitUninstallerArguments(AnsiFromWide(GetCommandLineW()), SiteEntryExists);
    CmdLine line("uninst.exe " + arguments.options,
                 CmdLine::BackslashEscapes | CmdLine::DoubledQuoteEscapes | CmdLine::SlashOptions);
    Options options;
    options.site = arguments.site;
    options.unattended = line.hasFlag("unat", true);
    options.interrupted = line.hasFlag("interrupted", true);
    std::string starter;
    if (line.getValue("tempCopy", starter, true)) {
        options.tempCopy = true;
        if (!ParseHandleValue(starter, options.starter))
            options.starter = nullptr;
        line.getValue("starterFile", options.starterFileName, true);
        options.starterWaits = line.hasFlag("starterWaits", true);
    }
    std::string result, done;
    if (line.getValue("result", result, true) && line.getValue("done", done, true) &&
        !(ParseHandleValue(result, options.resultSection) && ParseHandleValue(done, options.doneEvent))) {
        options.resultSection = options.doneEvent = nullptr;
        options.invalidHandoff = "-result=" + result + " -done=" + done;
    }
    // "-log" without a file cannot be opened either: a run asked for a log
    // must not go on without one unnoticed.
    options.keepLog = line.getValue("log", options.logFile, true) || line.hasFlag("log", true);
    return options;
}

// Opens the log the command line asks for, before anything is done, and
// writes its header; false when it cannot be opened, which has been said.
bool StartRunLog(const Options& options)
{
    if (!options.keepLog)
        return true;
    try {
        OpenRunLog(WideFromAnsi(options.logFile));
    } catch (const InstallError& e) {
        ConsoleLine(e.what());
        Box(options, e.what(), "Uninstallation Failed", MB_ICONERROR);
        return false;
    }
    BeginRunLog(std::string(kProductDisplayPrefix) + " " + kProductVersion + " uninstaller", !options.unattended);
    return true;
}

// Throws InstallError with the reason when the entry cannot be used.
SiteEntry LoadSiteEntry(const std::string& site)
{
    if (site.empty())
        throw InstallError("no site named on the command line");
    if (HasPathSeparator(site))
        throw InstallError("'" + site + "' is not the name of a site");
    SiteEntry entry;
    entry.keyPath = SiteKeyPath(site);
    try {
        entry.uninstallParam = ReadString(entry.keyPath, "UninstallParam", false);
    } catch (const std::exception& e) {
        throw InstallError(std::string("\"UninstallParam\" of ") + entry.keyPath + ": " + e.what());
    }
    try {
        entry.installDir = ReadString(entry.keyPath, "InstallDir", false);
    } catch (const std::exception&) {
    }
    try {
        entry.displayName = ReadString(entry.keyPath, "DisplayName", false);
    } catch (const std::exception&) {
    }
    if (entry.displayName.empty())
        entry.displayName = "Corvane " + site;
    return entry;
}


// The journal that a cut-off installation of the site left, if any, as
// UninstallLoadingFailed when it cannot be read. A journal still being
// written belongs to the installation that runs this removal: inUse.
int FindInterruptedRun(const std::string& site, RunJournal& journal, bool& found, bool& inUse)
{
    std::string why;
    found = inUse = false;
    switch (ReadLeftJournal(site, journal, why)) {
    case LeftJournal::None:
        return UninstallSucceeded;
    case LeftJournal::InUse:
        inUse = true;
        return UninstallSucceeded;
    case LeftJournal::Unreadable:
        ConsoleLine("Loading uninstallation information failed: the journal of an interrupted "
                    "installation cannot be read: " + why);
        return UninstallLoadingFailed;
    case LeftJournal::Found:
        break;
    }
    found = true;
    return UninstallSucceeded;
}

void AddJournalFile(UninstallPlan& plan, const std::string& site)
{
    plan.journalFile = JournalPath(site);
    plan.journalFolders = {JournalFolder(), SplitAtLastComponent(JournalFolder()).head};
}

void Report(const std::string& line)
{
    ConsoleLine(line);
}

// -interrupted: the rollback of the site's cut-off installation, alone.
int RollBackInterrupted(const std::string& site, WindowsUninstallSystem& system)
{
    RunJournal journal;
    bool found = false, inUse = false;
    if (const int loaded = FindInterruptedRun(site, journal, found, inUse))
        return loaded;
    if (inUse) {
        ConsoleLine("Loading uninstallation information failed: the journal of " + site +
                    " is being written by a running installation");
        return UninstallLoadingFailed;
    }
    if (!found) {
        ConsoleLine("No interrupted installation of " + site + " to roll back");
        return UninstallSucceeded;
    }
    UninstallPlan plan = PlanRollback(journal, SiteKeyPath(site));
    plan.scope = system.Scope(site, journal.installDir, journal.programsFolder);
    AddJournalFile(plan, site);
    const int result = RunUninstallation(plan, system, Report);
    ConsoleLine("Rolling back the interrupted installation of " + site +
                (result == UninstallSucceeded ? " completed." : " failed partly."));
    return result;
}

int Uninstall(const std::string& site, const SiteEntry& entry, WindowsUninstallSystem& system)
{
    const UninstallParamReading reading = ReadUninstallParam(entry.uninstallParam);
    for (const std::string& token : reading.unknown)
        ConsoleLine("Unknown uninstallation parameter ignored: " + token);

    RunJournal journal;
    bool interrupted = false, inUse = false;
    if (const int loaded = FindInterruptedRun(site, journal, interrupted, inUse))
        return loaded;

    UninstallPlan plan = PlanUninstallation(reading.actions, entry.keyPath);
    plan.scope = system.Scope(site, entry.installDir);
    plan.installDir = entry.installDir;
    // The entry's "UninstallString" names it there.
    plan.uninstallerFile = JoinPath(entry.installDir, kUninstallerName);
    // The journal of the installation that runs this removal is that
    // installation's to remove; this removal only adds to it.
    if (!inUse)
        AddJournalFile(plan, site);
    if (interrupted) {
        ConsoleLine("Rolling back the interrupted installation of " + site);
        AddInterruptedRun(plan, journal);
        plan.interruptedScope = system.Scope(site, journal.installDir, journal.programsFolder);
    }
    const int result = RunUninstallation(plan, system, Report);
    if (result == UninstallSucceeded) {
        ConsoleLine(entry.displayName + " uninstallation completed.");
    } else {
        ConsoleLine(entry.displayName + " uninstallation failed partly.");
    }
    return result;
}

void ShowOutcome(const Options& options, const SiteEntry& entry, int result)
{
    if (result == UninstallSucceeded)
        Box(options, entry.displayName + " was removed from this computer.", "Uninstallation Completed",
            MB_ICONINFORMATION);
    else
        Box(options,
            entry.displayName +
                " could not be removed completely; the lines in the uninstaller's window say what is left.\n"
                "Run the uninstaller again once the cause is gone.",
            "Uninstallation Failed", MB_ICONERROR);
}

// The refusal of a run that another one's change of the machine keeps out.
int RefuseWhileAnotherChangeRuns(const Options& options)
{
    ConsoleLine(kAnotherChangeRunning);
    Box(options, kAnotherChangeRunning, "Uninstallation Failed", MB_ICONERROR);
    return ExitAnotherChangeRunning;
}

int Work(const Options& options, WindowsUninstallSystem& system)
{
    // Held until the removal has ended, the relaunched copy's work included.
    const ChangeLock lock;
    if (!lock.Owned() && !options.WorksForLockHolder())
        return RefuseWhileAnotherChangeRuns(options);
    if (options.interrupted)
        return RollBackInterrupted(options.site, system);

    SiteEntry entry;
    try {
        entry = LoadSiteEntry(options.site);
    } catch (const std::exception& e) {
        const std::string text = std::string("Loading uninstallation information failed: ") + e.what();
        ConsoleLine(text);
        Box(options, text, "Uninstallation Failed", MB_ICONERROR);
        return UninstallLoadingFailed;
    }

    if (!options.unattended &&
        ShowMessageBox("Do you want to remove " + entry.displayName + " from this computer?",
                       "Uninstall Corvane Vantrel", MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        ConsoleLine("Uninstallation canceled by user");
        return UninstallPartlyFailed;
    }

    const std::string self = ThisProgramPath();
    const bool runsFromInstallDir =
        !options.tempCopy && !entry.installDir.empty() &&
        EqualsIgnoreCase(FullPath(SplitAtLastComponent(self).head), FullPath(entry.installDir));
    if (runsFromInstallDir) {
        const int result = RelaunchFromTemporaryCopy(options.site, options.resultSection, options.doneEvent);
        if (result != UninstallResultPending)
            ShowOutcome(options, entry, result);
        return result;
    }

    // A relaunched copy moves the file of the uninstaller that started it,
    // which may still be running, out of the site.
    if (options.tempCopy && !options.starterFileName.empty())
        system.HoldFile(JoinPath(entry.installDir, options.starterFileName), SplitAtLastComponent(self).head);
    const int result = Uninstall(options.site, entry, system);
    ShowOutcome(options, entry, result);
    return result;
}

void FinishDeferred(const Options& options, WindowsUninstallSystem& system)
{
    if (!options.starter)
        return;
    system.FinishDeferred(options.starter);
    CloseHandle(options.starter);
}

// The result channel of a relaunched copy, for the last resort: whoever
// waits learns of a fault that ends the copy (UninstallPartlyFailed) instead
// of waiting for a result that never comes.
ResultHandoff* g_waitingForResult = nullptr;

void ReportLastResort(const char* what)
{
    ConsoleLine(std::string("Uninstallation failed: ") +
                (what != nullptr ? what : std::string("unrecognized exception")));
    if (g_waitingForResult)
        g_waitingForResult->Deliver(UninstallPartlyFailed);
}

int Run()
{
    const Options options = ReadOptions();
    if (!StartRunLog(options))
        return ExitCommandLineError;
    if (!options.invalidHandoff.empty())
        ConsoleLine("Ignoring " + options.invalidHandoff + ": not handle values");
    WindowsUninstallSystem system;
    if (!options.tempCopy)
        return Work(options, system);

    // The relaunched copy: whatever happens, whoever waits gets a result,
    // and the copy's own file goes at the next start.
    std::unique_ptr<ResultHandoff> handoff;
    if (options.resultSection) {
        handoff = std::make_unique<ResultHandoff>(options.resultSection, options.doneEvent);
        g_waitingForResult = handoff.get();
    }
    int result = UninstallPartlyFailed;
    try {
        result = Work(options, system);
    } catch (const std::exception& e) {
        ConsoleLine(std::string("Uninstallation failed: ") + e.what());
    }
    // The copy's file, then the folder of its own that held it.
    ScheduleDeleteOnReboot(ThisProgramPath());
    ScheduleDeleteOnReboot(SplitAtLastComponent(ThisProgramPath()).head);
    // Whoever handed the section on may reinstall as soon as the result is
    // there, so the starter's file goes first; a starter that waits for the
    // result itself ends only after it, so then the result goes first.
    if (!options.starterWaits)
        FinishDeferred(options, system);
    // The log's last line before the result: the starter, which logs into
    // the same file, ends its run after this one.
    EndRunLog(static_cast<unsigned long>(result));
    if (handoff) {
        g_waitingForResult = nullptr;
        handoff->Deliver(static_cast<unsigned long>(result));
    }
    if (options.starterWaits)
        FinishDeferred(options, system);
    return result;
}

}  // namespace

int main()
{
    // Before anything can load a library: the uninstaller runs from the
    // temporary folder, where anyone may have put a DLL of a system name.
    RestrictDllSearchToSystemDirectory();
    int result = UninstallPartlyFailed;
    try {
        InstallNewHandler();
        InstallStructuredExceptionTranslator();
        InstallLastResort(&ReportLastResort, UninstallPartlyFailed);
        result = Run();
    } catch (const std::exception& e) {
        ConsoleLine(std::string("Uninstallation failed: ") + e.what());
        result = UninstallPartlyFailed;
    }
    EndRunLog(static_cast<unsigned long>(result));
    return result;
}
