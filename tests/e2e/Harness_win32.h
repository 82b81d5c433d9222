// Test harness of the end-to-end tests: runs the installer as a child process
// with its output captured, and takes snapshots of the parts of the machine an
// installation touches, so that a test can show that a run left them as they
// were, or exactly what it changed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    unsigned long exitCode = 0;
    std::string out;  // standard output, CR LF folded to LF
    std::string err;  // standard error
    std::vector<std::string> OutLines() const;
    // The undo lines, each without its "Rollback: " prefix, in order.
    std::vector<std::string> RollbackLines() const;
};

// Text between the ANSI code page and UTF-16; Ansi gives '?' for what the
// code page lacks, never a look-alike.
std::wstring Wide(const std::string& text);
std::string Ansi(const std::wstring& text);

// Path of a file of the Windows build directory (the installer, uninst.exe).
std::string BuildPath(const std::string& name);
std::string InstallerPath();
// The product files the installer carries, in package order (byte-wise
// sorted names), as the build assembled them.
std::vector<std::string> PayloadFiles();

// Runs "<exe>" <arguments> and waits for it. extraEnv is added to the
// child's environment for this run only.
RunResult Run(const std::string& exe, const std::string& arguments,
              const std::vector<std::pair<std::string, std::string>>& extraEnv = {});
RunResult RunInstaller(const std::string& arguments,
                       const std::vector<std::pair<std::string, std::string>>& extraEnv = {});
// As Run, with the program and everything it starts in one job named
// jobName, which a fault point of the test builds can end at once, as a
// power cut ends every program (VANTREL_TEST_CUT_JOB). Returns when the
// program has ended.
RunResult RunAsOneJob(const std::string& exe, const std::string& arguments, const std::string& jobName,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv = {});
// As Run, with workDir as the child's current directory.
RunResult RunIn(const std::string& exe, const std::string& arguments, const std::string& workDir,
                const std::vector<std::pair<std::string, std::string>>& extraEnv = {});
// Runs the installer as RunInstaller does, as its debugger, which hears of
// every library the process loads: libraries receives their file names
// (lower case, without folder) in the order they were loaded, the
// executable's own imports included. Exceptions go to the installer's own
// handlers, as without a debugger.
RunResult RunInstallerWatchingLibraries(const std::string& arguments, std::vector<std::string>& libraries);
// Whether name is among the libraries, and all of them joined by blanks for
// a failure message.
bool HasLibrary(const std::vector<std::string>& libraries, const std::string& name);
std::string LibraryList(const std::vector<std::string>& libraries);

// Runs a command line exactly as written, the way a command prompt in workDir
// or a deployment tool starting it there does: an unquoted program name is
// looked for in workDir first, then on the search path.
RunResult RunCommandLine(const std::string& commandLine, const std::string& workDir);

// UTF-16 variables for a child's environment.
using EnvW = std::vector<std::pair<std::wstring, std::wstring>>;
// As RunCommandLine, in UTF-16: programs, folders and variables whose names
// the ANSI code page cannot spell. The program is started by its real name.
RunResult RunCommandLineW(const std::wstring& commandLine, const std::wstring& workDir, const EnvW& extraEnv = {});

// A program running beside the test (a box clicker, say), with its standard
// output captured; Finish waits for it and gives its result.
class Background {
public:
    Background(const std::string& exe, const std::string& arguments);
    // With the program and everything it starts in a job of that name, which
    // ends whole with the object (unless Finish was called).
    Background(const std::string& exe, const std::string& arguments, const std::string& jobName);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    RunResult Finish();

private:
    void Start(const std::string& exe, const std::string& arguments);

    void* m_process = nullptr;
    void* m_job = nullptr;
    std::string m_outPath;
};

// Waits up to timeoutMs for the path to disappear; true when it did.
bool WaitUntilGone(const std::string& path, unsigned timeoutMs);

// A fresh, empty folder of the test's own under C:\VantrelE2E (created).
std::string ScratchDir(const std::string& name);
void RemoveTree(const std::string& path);
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);

// The journal of a site's run (<Program Files>\Corvane\Journal\<site>.journal)
// and the journal folders it leaves empty: what a run left on purpose
// (-noRollback, a run cut off) goes with the rest of the test's site.
std::string JournalPath(const std::string& site);
void RemoveJournal(const std::string& site);

// What an installation of the site leaves that a test removes itself, when
// there is no uninstaller to run or a run failed: the site's Uninstall entry,
// Start-menu folder and Administrative Tools shortcut, the default site's
// association, the journal, and the install folder (when given).
void RemoveSite(const std::string& site, const std::string& installDir);

// The current user's Start-menu Programs folder (in its short form where
// the ANSI code page cannot spell the user's name).
std::string ProgramsFolder();

// The ANSI form of an existing path: as it is when the code page spells it,
// else the system's short form, in which the other helpers reach it. Throws
// when there is neither.
std::string ShortPath(const std::wstring& path);
// Creates the folder (its parent must exist) and gives its ShortPath.
std::string MakeWideDir(const std::wstring& path);

// Registry paths are "HKEY_LOCAL_MACHINE\..." or "HKEY_CURRENT_USER\...".
bool ReadRegString(const std::string& keyPath, const std::string& valueName, std::string& value);
bool RegKeyExists(const std::string& keyPath);
void DeleteRegTree(const std::string& keyPath);
std::vector<std::string> ReadRegMultiString(const std::string& keyPath, const std::string& valueName);
// Creates the key when missing and sets a REG_SZ value.
void WriteRegString(const std::string& keyPath, const std::string& valueName, const std::string& value);
void WriteRegMultiString(const std::string& keyPath, const std::string& valueName,
                         const std::vector<std::string>& values);
void DeleteRegValue(const std::string& keyPath, const std::string& valueName);

// A log that the programs wrote (-log=PATH): its lines, without their
// CR LF line ends and without the byte order mark that a new log starts
// with (startsWithBom tells whether there was one).
std::vector<std::string> ReadLogLines(const std::string& path, bool* startsWithBom = nullptr);
// Its parts: the first line of each run's header ("==== <program>, <time>",
// followed by five lines: program file, command line, Windows, user, mode),
// each run's last line ("==== Exit code <n>"), and all the rest, which is
// what the runs wrote to standard output, in the order of the file.
std::vector<std::string> LogHeaders(const std::vector<std::string>& lines);
std::vector<std::string> LogExitLines(const std::vector<std::string>& lines);
std::vector<std::string> LogBody(const std::vector<std::string>& lines);
// The lines without those of the sample product's COM server, which prints
// while it is registered from inside the process of the program that
// registers it, through a C runtime of its own: what the installer's own
// process prints so reaches no log, what the uninstaller's process prints
// reaches the log of the installer that runs it. Comparisons of a log with
// standard output leave them out on both sides.
std::vector<std::string> WithoutComServerLines(const std::vector<std::string>& lines);
// An ANSI text as UTF-8, the form a log holds it in.
std::string Utf8FromAnsi(const std::string& ansi);

// The machine's deletions at the next start ("PendingFileRenameOperations"),
// where every uninstaller that relaunches itself leaves its copy: put back
// as they were when the object goes.
class PendingDeletionsKept {
public:
    PendingDeletionsKept();
    ~PendingDeletionsKept();
    PendingDeletionsKept(const PendingDeletionsKept&) = delete;
    PendingDeletionsKept& operator=(const PendingDeletionsKept&) = delete;
    const std::vector<std::string>& Before() const { return m_before; }

private:
    std::vector<std::string> m_before;
};

// Everything below the given folders (names, sizes, contents) and registry
// keys (subkeys, value names, types, data), as sorted text entries.
struct Snapshot {
    std::map<std::string, std::string> entries;
};
Snapshot TakeSnapshot(const std::vector<std::string>& folders, const std::vector<std::string>& keys);
// Adds every Windows service of the machine (name and binary path), so that
// a comparison also shows a service left behind or lost.
void AddServices(Snapshot& snap);
// A readable list of the differences; empty when the snapshots are equal.
std::string Differences(const Snapshot& before, const Snapshot& after);

// Runs a shell script on the Linux host (Wine starts host programs too) and
// waits up to timeoutMs for it; gives its exit status, or -1 when it did not
// start or finish. output, when given, receives what it printed.
int RunHostScript(const std::string& script, unsigned timeoutMs, std::string* output = nullptr);

// A tmpfs of its own mounted on the host and mapped as a drive of the prefix
// (dosdevices), for the failures a real file system gives: a full disk, a
// read-only one. The folders are made before the file system is made
// read-only. The drive goes, and the mount with it, when the object does,
// whichever way the test ends. Ready() is false where mounting is impossible
// (not root, no tmpfs); Why() then says why.
class HostDrive {
public:
    HostDrive(char letter, unsigned sizeKiB, const std::vector<std::string>& folders, bool readOnly);
    ~HostDrive();
    HostDrive(const HostDrive&) = delete;
    HostDrive& operator=(const HostDrive&) = delete;
    bool Ready() const { return m_ready; }
    const std::string& Why() const { return m_why; }
    std::string Root() const { return std::string(1, m_letter) + ":\\"; }

private:
    char m_letter;
    std::string m_mountDir;
    bool m_ready = false;
    std::string m_why;
};

} // namespace e2e
