/*
 * Runs the installer and helper programs for end-to-end tests and inspects what they leave behind.
 * Child processes are started in UTF-16 with standard output and error going to temporary capture
 * files, optionally inside a job object or under a debugger that records each loaded library.
 * RunResult holds the exit code and the captured text with CR LF folded to LF. File, registry and
 * log helpers read and write machine state, and Snapshot with Differences compares folders and
 * keys before and after a run. RunHostScript and HostDrive run shell scripts on the host, here to
 * mount a tmpfs as a drive letter.
 */
#include "tests/e2e/Harness_win32.h"

#include "tests/support/SampleProduct_win32.h"

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <stdexcept>

namespace e2e {

// Converts from the ANSI code page through the NUL-terminated form: the buffer holds one wide unit
// per byte plus the terminator, and the returned count includes that terminator, so it is cut off.
// For "abc" the call returns 4 and the result has 3 characters; a failed conversion returns 0 and
// leaves an empty string.
std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())));
    return wide.empty() ? wide : wide.substr(0, wide.size() - 1);
}

// Allows two bytes per UTF-16 unit for double-byte code pages, plus the terminator.
// WC_NO_BEST_FIT_CHARS keeps unspellable characters from becoming lookalikes, so ShortPath can
// detect a lossy round trip. On failure the count is 0 and the result is empty.
std::string Ansi(const std::wstring& text)
{
    std::string ansi(text.size() * 2 + 1, '\0');
    ansi.resize(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, &ansi[0],
                                    static_cast<int>(ansi.size()), nullptr, nullptr));
    return ansi.empty() ? ansi : ansi.substr(0, ansi.size() - 1);
}

namespace {

// The test's own temporary folder, in a form its ANSI functions can use
// whatever the user is called.
std::string TempDir()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // ShortPath gives the plain spelling when the code page can hold it, and the 8.3 form
    // otherwise.
    return ShortPath(temp);
}

// Drops each CR that is directly followed by LF, so "a\r\nb" becomes "a\nb"; a lone CR, or a CR at
// the very end, is kept.
std::string FoldCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// The handle is inheritable so the child can use it as standard output, and CREATE_ALWAYS
// truncates a file left by an earlier run. Sharing read and write lets the file be read back
// later. Throws rather than returning an invalid handle.
HANDLE CreateCaptureFile(const std::string& path)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create capture file " + path);
    return h;
}

// A predefined root handle and the path below it, parsed from a textual registry path.
struct RootKey {
    HKEY root;
    std::string subkey;
};

// Splits at the first backslash: "HKEY_CURRENT_USER\Software\X" gives HKEY_CURRENT_USER and
// "Software\X", and a bare root name gives an empty subkey. Only the three listed roots are known;
// any other root name throws.
RootKey SplitKeyPath(const std::string& path)
{
    size_t slash = path.find('\\');
    std::string rootName = path.substr(0, slash);
    std::string subkey = slash == std::string::npos ? "" : path.substr(slash + 1);
    if (rootName == "HKEY_LOCAL_MACHINE")
        return {HKEY_LOCAL_MACHINE, subkey};
    if (rootName == "HKEY_CURRENT_USER")
        return {HKEY_CURRENT_USER, subkey};
    if (rootName == "HKEY_CLASSES_ROOT")
        return {HKEY_CLASSES_ROOT, subkey};
    throw std::runtime_error("unknown registry root in " + path);
}

// Enumerates by index until RegEnumKeyExA fails for any reason, including the end of the list.
// Returning the names first lets callers delete or open the children after this handle is closed.
std::vector<std::string> SubkeyNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameLen = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    return names;
}

// Records each directory with an empty value and each file with its whole content, depth first.
// The "dir " and "file " prefixes keep a file and a folder of one path apart; a folder that cannot
// be listed adds nothing.
void SnapshotFolder(const std::string& folder, Snapshot& snap)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            snap.entries["dir " + path] = "";
            SnapshotFolder(path, snap);
        } else {
            snap.entries["file " + path] = ReadWholeFile(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Records the key, then every value as its type number and raw bytes, then recurses into subkeys.
// Entry names are built from label, the caller's textual path, so two snapshots taken with the
// same spellings can be compared. The key is closed before the recursion so only one handle per
// level stays open. A value larger than the 64 KiB buffer makes RegEnumValueA fail and ends the
// listing of that key.
void SnapshotKey(HKEY root, const std::string& subkey, const std::string& label, Snapshot& snap)
{
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    snap.entries["key " + label] = "";
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLen = sizeof(name);
        DWORD type = 0;
        BYTE data[65536];
        DWORD dataLen = sizeof(data);
        if (RegEnumValueA(key, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS)
            break;
        snap.entries["value " + label + " : " + name] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataLen);
    }
    const std::vector<std::string> children = SubkeyNames(key);
    RegCloseKey(key);
    for (const std::string& child : children)
        SnapshotKey(root, subkey.empty() ? child : subkey + "\\" + child, label + "\\" + child, snap);
}

} // namespace

// Splits on LF only, so CR characters stay in the lines and a trailing LF adds no empty line:
// "a\n\nb\n" gives "a", "" and "b". Empty output gives no lines.
std::vector<std::string> RunResult::OutLines() const
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(out.substr(start));
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Keeps only lines that begin with "Rollback: ", with that prefix removed.
std::vector<std::string> RunResult::RollbackLines() const
{
    const std::string prefix = "Rollback: ";
    std::vector<std::string> found;
    for (const std::string& line : OutLines()) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// Lists plain file names in the build's payload folder, without subfolders, sorted so comparisons
// do not depend on the file system's order. A missing folder gives an empty list.
std::vector<std::string> PayloadFiles()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((BuildPath("payload") + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// E2E_BUILD_DIR is fixed at compile time; the name is joined to it with one backslash.
std::string BuildPath(const std::string& name)
{
    return std::string(E2E_BUILD_DIR) + "\\" + name;
}

std::string InstallerPath()
{
    return BuildPath("VantrelInstaller.exe");
}

namespace {

// Starts the command line with its output going to the two handles (which it
// closes), in workDir when one is given, and returns the process handle.
// Throws when it cannot start. In UTF-16, so that programs and folders whose
// names the ANSI code page cannot spell are started by their real names.
HANDLE StartCaptured(std::wstring commandLine, const wchar_t* workDir, HANDLE out, HANDLE err, DWORD flags = 0,
                     HANDLE job = nullptr)
{
    // In the job before it can start anything of its own.
    if (job)
        flags |= CREATE_SUSPENDED;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    // CreateProcess looks for a program without a path in the current
    // directory of this process, not in the child's: change to it meanwhile.
    wchar_t previousDir[MAX_PATH] = L"";
    if (workDir) {
        GetCurrentDirectoryW(MAX_PATH, previousDir);
        SetCurrentDirectoryW(workDir);
    }
    BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, flags, nullptr, workDir,
                                  &si, &pi);
    // Read at once, before SetCurrentDirectoryW and CloseHandle can overwrite the last error.
    DWORD startError = GetLastError();
    if (workDir)
        SetCurrentDirectoryW(previousDir);
    // This process's copies of the output handles are closed whether or not the start succeeded,
    // so the caller never owns them afterwards. When both outputs share one handle it is closed
    // once.
    CloseHandle(out);
    if (err != out)
        CloseHandle(err);
    if (!started)
        throw std::runtime_error("cannot start " + Ansi(commandLine) + ": error " + std::to_string(startError));
    // A failed assignment ends the child while it is still suspended, so nothing of it runs
    // outside the job. Only after a successful assignment is its main thread resumed.
    if (job) {
        if (!AssignProcessToJobObject(job, pi.hProcess)) {
            const DWORD error = GetLastError();
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            throw std::runtime_error("cannot put " + Ansi(commandLine) + " into its job: error " +
                                     std::to_string(error));
        }
        ResumeThread(pi.hThread);
    }
    // The thread handle is not needed; the caller owns the returned process handle and must close
    // it.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The program path is quoted so blanks in it stay part of the program name; arguments follow
// unchanged after one blank.
std::string QuotedCommand(const std::string& exe, const std::string& arguments)
{
    return "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
}

// The file name, lower case and without folder, of a library that a
// debugged process has just loaded at base.
std::string LoadedLibraryName(HANDLE process, void* base)
{
    char path[MAX_PATH] = {};
    // The mapped name is a device-form path, so only the part after the last slash or backslash is
    // kept; a length of zero gives "?".
    const DWORD length = GetMappedFileNameA(process, base, path, MAX_PATH);
    if (length == 0)
        return "?";
    std::string name(path, length);
    name = name.substr(name.find_last_of("\\/") + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Debugs the process until it ends, noting every library it loads. The first
// breakpoint is the system's greeting to a debugger; every exception after
// it is the program's own and goes back to it unhandled.
void WatchLibrariesUntilExit(std::vector<std::string>& libraries)
{
    HANDLE process = nullptr;  // the system's, closed by it
    for (bool running = true; running;) {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, INFINITE))
            throw std::runtime_error("WaitForDebugEvent failed: error " + std::to_string(GetLastError()));
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The process handle from the first event is kept for the name lookups of later
            // library loads. The file handles that events deliver are the debugger's to close, so
            // they are closed here.
            process = event.u.CreateProcessInfo.hProcess;
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            libraries.push_back(LoadedLibraryName(process, event.u.LoadDll.lpBaseOfDll));
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // Any breakpoint is continued as handled; every other exception code goes back
            // unhandled, so the program's own handlers run.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                answer = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            running = false;
            break;
        }
        // Every event must be continued, or the debugged process stays frozen.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
}

// Both capture files have fixed names in the temporary folder, so two runs at once would share
// them. The extra variables are set in this process only long enough for CreateProcess to pass
// them on through inheritance. Their earlier values are put back in reverse order, so a variable
// listed twice ends with its original value. When libraries is given, the child runs under the
// debugger and the debug loop runs before the wait.
RunResult RunCaptured(const std::wstring& commandLine, const wchar_t* workDir, const EnvW& extraEnv,
                      std::vector<std::string>* libraries = nullptr, HANDLE job = nullptr)
{
    const std::string temp = TempDir();
    const std::string outPath = temp + "e2e-stdout.txt";
    const std::string errPath = temp + "e2e-stderr.txt";
    HANDLE out = CreateCaptureFile(outPath);
    HANDLE err = CreateCaptureFile(errPath);

    // The child inherits the variables; this process keeps none of them.
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
    for (const auto& var : extraEnv) {
        // 32768 characters is the largest environment value, so any current value fits. A result
        // of 0 counts as unset, and such a variable is restored by deleting it.
        std::wstring value(32768, L'\0');
        const DWORD n = GetEnvironmentVariableW(var.first.c_str(), &value[0], static_cast<DWORD>(value.size()));
        saved.push_back({var.first, n > 0 ? std::optional<std::wstring>(value.substr(0, n)) : std::nullopt});
        SetEnvironmentVariableW(var.first.c_str(), var.second.c_str());
    }
    auto restore = [&saved] {
        for (auto var = saved.rbegin(); var != saved.rend(); ++var)
            SetEnvironmentVariableW(var->first.c_str(), var->second ? var->second->c_str() : nullptr);
    };
    HANDLE process = nullptr;
    try {
        // Whether the start succeeds or throws, the environment is restored before anything else
        // happens.
        process = StartCaptured(commandLine, workDir, out, err, libraries ? DEBUG_ONLY_THIS_PROCESS : 0, job);
    } catch (...) {
        restore();
        throw;
    }
    restore();

    if (libraries)
        WatchLibrariesUntilExit(*libraries);
    // When the debug loop has already seen the exit, the process is signalled and the wait returns
    // at once.
    WaitForSingleObject(process, INFINITE);
    RunResult result;
    GetExitCodeProcess(process, &result.exitCode);
    CloseHandle(process);
    // The child has ended, so the files hold its complete output; they are deleted once read.
    result.out = FoldCrLf(ReadWholeFile(outPath));
    result.err = FoldCrLf(ReadWholeFile(errPath));
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return result;
}

// ANSI entry point: converts the command line, folder and variables to UTF-16 through the ANSI
// code page, keeping a null folder null.
RunResult RunCaptured(const std::string& commandLine, const char* workDir,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv,
                      std::vector<std::string>* libraries = nullptr, HANDLE job = nullptr)
{
    EnvW env;
    for (const auto& var : extraEnv)
        env.push_back({Wide(var.first), Wide(var.second)});
    const std::wstring dir = workDir ? Wide(workDir) : std::wstring();
    return RunCaptured(Wide(commandLine), workDir ? dir.c_str() : nullptr, env, libraries, job);
}

} // namespace

// Runs exe with its path quoted, in this process's current directory.
RunResult Run(const std::string& exe, const std::string& arguments,
              const std::vector<std::pair<std::string, std::string>>& extraEnv)
{
    return RunCaptured(QuotedCommand(exe, arguments), nullptr, extraEnv);
}

RunResult RunIn(const std::string& exe, const std::string& arguments, const std::string& workDir,
                const std::vector<std::pair<std::string, std::string>>& extraEnv)
{
    return RunCaptured(QuotedCommand(exe, arguments), workDir.c_str(), extraEnv);
}

// The job is created with jobName and closed on every path, including when RunCaptured throws.
RunResult RunAsOneJob(const std::string& exe, const std::string& arguments, const std::string& jobName,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv)
{
    HANDLE job = CreateJobObjectA(nullptr, jobName.c_str());
    if (!job)
        throw std::runtime_error("cannot make the job " + jobName + ": error " + std::to_string(GetLastError()));
    try {
        RunResult result = RunCaptured(QuotedCommand(exe, arguments), nullptr, extraEnv, nullptr, job);
        CloseHandle(job);
        return result;
    } catch (...) {
        CloseHandle(job);
        throw;
    }
}

// The command line is passed on as given, unquoted, and no variables are added.
RunResult RunCommandLine(const std::string& commandLine, const std::string& workDir)
{
    return RunCaptured(commandLine, workDir.c_str(), {});
}

RunResult RunCommandLineW(const std::wstring& commandLine, const std::wstring& workDir, const EnvW& extraEnv)
{
    return RunCaptured(commandLine, workDir.c_str(), extraEnv);
}

RunResult RunInstaller(const std::string& arguments,
                       const std::vector<std::pair<std::string, std::string>>& extraEnv)
{
    return Run(InstallerPath(), arguments, extraEnv);
}

// Starts the installer under the debugger, so every library it loads is appended to libraries in
// load order, lower case and without folders.
RunResult RunInstallerWatchingLibraries(const std::string& arguments, std::vector<std::string>& libraries)
{
    return RunCaptured(QuotedCommand(InstallerPath(), arguments), nullptr, {}, &libraries);
}

// An exact match, so name must be lower case and without folder, as LoadedLibraryName records it.
bool HasLibrary(const std::vector<std::string>& libraries, const std::string& name)
{
    return std::find(libraries.begin(), libraries.end(), name) != libraries.end();
}

// Puts one blank before each name, for use in failure messages; an empty list gives an empty
// string.
std::string LibraryList(const std::vector<std::string>& libraries)
{
    std::string list;
    for (const std::string& name : libraries)
        list += " " + name;
    return list;
}

// Starts the program at once and leaves it running until Finish or destruction.
Background::Background(const std::string& exe, const std::string& arguments)
{
    Start(exe, arguments);
}

// The job exists before the start, so the child joins it while still suspended, and the destructor
// can end the child with everything it started.
Background::Background(const std::string& exe, const std::string& arguments, const std::string& jobName)
{
    m_job = CreateJobObjectA(nullptr, jobName.c_str());
    if (!m_job)
        throw std::runtime_error("cannot make the job " + jobName + ": error " + std::to_string(GetLastError()));
    Start(exe, arguments);
}

void Background::Start(const std::string& exe, const std::string& arguments)
{
    // The process id and a counter give each Background object its own capture file, even across
    // test processes running at the same time.
    static unsigned counter = 0;
    m_outPath = TempDir() + "e2e-background-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter) + ".txt";
    HANDLE out = CreateCaptureFile(m_outPath);
    // Standard output and error share one capture file, so their text stays interleaved;
    // StartCaptured closes this handle.
    m_process = StartCaptured(Wide(QuotedCommand(exe, arguments)), nullptr, out, out, 0, m_job);
}

// A process still running is ended: first the whole job, if any, then the process, waiting at most
// ten seconds before its handle is closed. The capture file is deleted in every case, so the
// output must be taken through Finish first.
Background::~Background()
{
    if (m_process) {
        if (m_job)
            TerminateJobObject(m_job, 1);
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
    }
    if (m_job)
        CloseHandle(m_job);
    DeleteFileA(m_outPath.c_str());
}

// Waits without limit for the process to end, then returns its exit code and folded output and
// clears m_process, so the destructor only cleans up. A second call returns a default RunResult.
RunResult Background::Finish()
{
    RunResult result;
    if (!m_process)
        return result;
    WaitForSingleObject(m_process, INFINITE);
    GetExitCodeProcess(m_process, &result.exitCode);
    CloseHandle(m_process);
    m_process = nullptr;
    result.out = FoldCrLf(ReadWholeFile(m_outPath));
    return result;
}

// Polls every 100 ms, and any failure of GetFileAttributesA counts as gone. With timeoutMs 250 the
// checks come at 0, 100, 200 and 300 ms, so the wait can run one step past the limit before false.
bool WaitUntilGone(const std::string& path, unsigned timeoutMs)
{
    for (unsigned waited = 0;; waited += 100) {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(100);
    }
}

// Creates the fixed parent folder if needed and removes any earlier folder of that name, so each
// caller starts from an empty scratch folder.
std::string ScratchDir(const std::string& name)
{
    CreateDirectoryA("C:\\VantrelE2E", nullptr);
    std::string path = "C:\\VantrelE2E\\" + name;
    RemoveTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

namespace {

// In UTF-16: a tree may hold names that the ANSI code page cannot spell.
void RemoveTreeW(const std::wstring& path)
{
    // Read-only files are made normal first because DeleteFileW refuses them. Failures are
    // ignored, so a file that cannot go keeps its folders in place.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    // The names first, then the deletions: deleting while the directory is
    // being listed can make the listing skip entries.
    std::vector<std::wstring> children;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring child = fd.cFileName;
            if (child != L"." && child != L"..")
                children.push_back(child);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    for (const std::wstring& child : children)
        RemoveTreeW(path + L"\\" + child);
    RemoveDirectoryW(path.c_str());
}

}  // namespace

// Converts through the ANSI code page, then removes in UTF-16; a path that does not exist is left
// alone.
void RemoveTree(const std::string& path)
{
    RemoveTreeW(Wide(path));
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, so a missing
// file and an empty one look the same.
std::string ReadWholeFile(const std::string& path)
{
    std::string content;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return content;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        content.append(buffer, n);
    std::fclose(f);
    return content;
}

// Binary mode writes the bytes as given, replacing any earlier content; only a failed open throws.
void WriteWholeFile(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// Removes a leading UTF-8 byte order mark and reports whether it was there, then splits on CR LF
// only. For "a\r\nb" the lines are "a" and "b"; a final CR LF adds no empty line, and a lone LF
// stays inside its line.
std::vector<std::string> ReadLogLines(const std::string& path, bool* startsWithBom)
{
    std::string text = ReadWholeFile(path);
    const std::string bom = "\xEF\xBB\xBF";
    const bool bomFirst = text.compare(0, bom.size(), bom) == 0;
    if (startsWithBom)
        *startsWithBom = bomFirst;
    if (bomFirst)
        text.erase(0, bom.size());
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

namespace {

// A logged run begins with a header block of kLogHeaderLines lines, the first starting with "====
// ", and ends with a "==== Exit code " line. The exit line also carries the general mark, so it
// must be tested first.
const char kLogMark[] = "==== ";
const char kLogExitMark[] = "==== Exit code ";
const size_t kLogHeaderLines = 6;

bool StartsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

}  // namespace

// Collects the first line of every header block: each mark line that is not an exit line.
std::vector<std::string> LogHeaders(const std::vector<std::string>& lines)
{
    std::vector<std::string> headers;
    for (const std::string& line : lines) {
        if (StartsWith(line, kLogMark) && !StartsWith(line, kLogExitMark))
            headers.push_back(line);
    }
    return headers;
}

std::vector<std::string> LogExitLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> exits;
    for (const std::string& line : lines) {
        if (StartsWith(line, kLogExitMark))
            exits.push_back(line);
    }
    return exits;
}

// Skips exit lines and whole header blocks: on a mark line the index moves past the next five
// lines, so all six header lines go whatever they hold.
std::vector<std::string> LogBody(const std::vector<std::string>& lines)
{
    std::vector<std::string> body;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(lines[i], kLogExitMark))
            continue;
        if (StartsWith(lines[i], kLogMark)) {
            i += kLogHeaderLines - 1;
            continue;
        }
        body.push_back(lines[i]);
    }
    return body;
}

// Drops the lines that start with the 20-character prefix "VantrelCfgManip.dll:".
std::vector<std::string> WithoutComServerLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.compare(0, 20, "VantrelCfgManip.dll:") != 0)
            kept.push_back(line);
    }
    return kept;
}

namespace {

const char kSessionManagerKey[] = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

}  // namespace

// Reads the reboot rename list at construction; the destructor puts it back, so code run in
// between may add pending deletions freely.
PendingDeletionsKept::PendingDeletionsKept()
    : m_before(ReadRegMultiString(kSessionManagerKey, "PendingFileRenameOperations"))
{
}

PendingDeletionsKept::~PendingDeletionsKept()
{
    // An empty list read before means the value was absent or held nothing, so it is deleted
    // rather than written as an empty list.
    if (m_before.empty())
        DeleteRegValue(kSessionManagerKey, "PendingFileRenameOperations");
    else
        WriteRegMultiString(kSessionManagerKey, "PendingFileRenameOperations", m_before);
}

// Goes through UTF-16: one wide unit per ANSI byte is enough, and four UTF-8 bytes per wide unit
// covers every case. The counts are explicit, so embedded NULs survive and no terminator is added.
std::string Utf8FromAnsi(const std::string& ansi)
{
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    std::string utf8(wide.size() * 4, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
    return utf8;
}

// Builds the site's journal path below the Program Files folder; nothing is checked or created.
std::string JournalPath(const std::string& site)
{
    char programFiles[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
    return std::string(programFiles) + "\\Corvane\\Journal\\" + site + ".journal";
}

// Deletes the journal, then its folder and that folder's parent, each only when empty, because
// RemoveDirectoryA fails on a folder with contents.
void RemoveJournal(const std::string& site)
{
    const std::string path = JournalPath(site);
    DeleteFileA(path.c_str());
    const std::string folder = path.substr(0, path.rfind('\\'));
    if (RemoveDirectoryA(folder.c_str()))
        RemoveDirectoryA(folder.substr(0, folder.rfind('\\')).c_str());
}

// Removes the site's Uninstall entry, its start menu folder, its control panel shortcut, its
// journal and, when given, the install folder. The file association keys are removed only for the
// site named exactly "Vantrel".
void RemoveSite(const std::string& site, const std::string& installDir)
{
    const std::string machine = "HKEY_LOCAL_MACHINE\\SOFTWARE\\";
    DeleteRegTree(machine + "Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + site);
    RemoveTree(ProgramsFolder() + "\\Corvane " + site);
    char adminTools[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, adminTools, CSIDL_COMMON_ADMINTOOLS, FALSE);
    RemoveTree(std::string(adminTools) + "\\" + site + " Control Panel.lnk");
    if (site == "Vantrel") {
        DeleteRegTree(machine + "Classes\\.vrs");
        DeleteRegTree(machine + "Classes\\Corvane.Vantrel.4.10.Settings");
    }
    RemoveJournal(site);
    if (!installDir.empty())
        RemoveTree(installDir);
}

std::string ProgramsFolder()
{
    wchar_t path[MAX_PATH] = {};
    // The current user's start menu programs folder, created if missing; ShortPath keeps it usable
    // by the ANSI helpers.
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAMS, TRUE);
    return ShortPath(path);
}

// Returns the plain ANSI spelling when it converts back to the same UTF-16 path. Otherwise it asks
// for the 8.3 short name and requires that this name round-trips too, or throws, so characters the
// code page cannot spell never reach ANSI calls.
std::string ShortPath(const std::wstring& path)
{
    const std::string plain = Ansi(path);
    if (Wide(plain) == path)
        return plain;
    wchar_t shortPath[32768] = {};
    const DWORD n = GetShortPathNameW(path.c_str(), shortPath, 32768);
    // A count at or above the buffer size means the buffer was too small, and the name is treated
    // as empty.
    const std::string spelled = Ansi(std::wstring(shortPath, n < 32768 ? n : 0));
    if (n == 0 || Wide(spelled) != std::wstring(shortPath, n))
        throw std::runtime_error("no short name for " + plain);
    return spelled;
}

// An existing folder is accepted; the returned spelling is ShortPath's, for use with ANSI calls.
std::string MakeWideDir(const std::wstring& path)
{
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + Ansi(path) + ": error " + std::to_string(GetLastError()));
    return ShortPath(path);
}

// Reads a REG_SZ or REG_EXPAND_SZ value, without expanding it. A missing key, a missing value or
// another type returns false and leaves value unchanged. One byte is held back so a terminator can
// always be added.
bool ReadRegString(const std::string& keyPath, const std::string& valueName, std::string& value)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(k.root, k.subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    char data[65536];
    DWORD size = sizeof(data) - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    data[size] = '\0';
    value = data;
    return true;
}

bool RegKeyExists(const std::string& keyPath)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(k.root, k.subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Children are deleted first because RegDeleteKeyA cannot remove a key that has subkeys; a missing
// key does nothing.
void DeleteRegTree(const std::string& keyPath)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(k.root, k.subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    const std::vector<std::string> children = SubkeyNames(key);
    RegCloseKey(key);
    for (const std::string& child : children)
        DeleteRegTree(keyPath + "\\" + child);
    RegDeleteKeyA(k.root, k.subkey.c_str());
}

// Asks for the size first, then reads into an exact buffer. Parsing stops at the empty string that
// ends the list, so "a\0b\0\0" gives "a" and "b". An empty string in the middle, such as a
// deletion's empty target in the reboot rename list, is kept because more data follows it.
std::vector<std::string> ReadRegMultiString(const std::string& keyPath, const std::string& valueName)
{
    std::vector<std::string> values;
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(k.root, k.subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return values;
    DWORD size = 0;
    DWORD type = 0;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        std::string data(size, '\0');
        RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        size_t start = 0;
        while (start < data.size()) {
            size_t end = data.find('\0', start);
            if (end == std::string::npos)
                end = data.size();
            if (end == start && end + 1 >= data.size())
                break;
            values.push_back(data.substr(start, end - start));
            start = end + 1;
        }
    }
    RegCloseKey(key);
    return values;
}

// Creates the key and its parents if needed; the stored size counts the terminating NUL, as REG_SZ
// expects.
void WriteRegString(const std::string& keyPath, const std::string& valueName, const std::string& value)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegCreateKeyExA(k.root, k.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot open " + keyPath);
    RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// Each string is followed by a NUL and the list by one more, so an empty vector stores a single
// NUL.
void WriteRegMultiString(const std::string& keyPath, const std::string& valueName,
                         const std::vector<std::string>& values)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegCreateKeyExA(k.root, k.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot open " + keyPath);
    std::string data;
    for (const std::string& v : values) {
        data += v;
        data.push_back('\0');
    }
    data.push_back('\0');
    RegSetValueExA(key, valueName.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

void DeleteRegValue(const std::string& keyPath, const std::string& valueName)
{
    RootKey k = SplitKeyPath(keyPath);
    HKEY key;
    if (RegOpenKeyExA(k.root, k.subkey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, valueName.c_str());
    RegCloseKey(key);
}

// A folder that exists gets an entry of its own, so its removal shows as a difference. Keys are
// recorded under the path as given, so both snapshots must use the same spellings.
Snapshot TakeSnapshot(const std::vector<std::string>& folders, const std::vector<std::string>& keys)
{
    Snapshot snap;
    for (const std::string& folder : folders) {
        if (DirExists(folder))
            snap.entries["dir " + folder] = "";
        SnapshotFolder(folder, snap);
    }
    for (const std::string& keyPath : keys) {
        RootKey k = SplitKeyPath(keyPath);
        SnapshotKey(k.root, k.subkey, keyPath, snap);
    }
    return snap;
}

// Adds each installed service as "service <name>" with the value InstalledServices pairs with it,
// so Differences also reports services.
void AddServices(Snapshot& snap)
{
    for (const auto& service : InstalledServices())
        snap.entries["service " + service.first] = service.second;
}

// Lists entries that are gone or whose value changed, then entries new in after, one per line; an
// empty string means the two snapshots match.
std::string Differences(const Snapshot& before, const Snapshot& after)
{
    std::string report;
    for (const auto& entry : before.entries) {
        auto it = after.entries.find(entry.first);
        if (it == after.entries.end())
            report += "removed: " + entry.first + "\n";
        else if (it->second != entry.second)
            report += "changed: " + entry.first + "\n";
    }
    for (const auto& entry : after.entries) {
        if (before.entries.find(entry.first) == before.entries.end())
            report += "added: " + entry.first + "\n";
    }
    return report;
}

int RunHostScript(const std::string& script, unsigned timeoutMs, std::string* output)
{
    // Z: is the host's root in every prefix. A host program's process handle
    // tells nothing of its end or its status, so the script writes its status
    // into a file of its own, last and at once (rename).
    static unsigned counter = 0;
    // The process id and a counter keep scripts run at the same time from sharing files.
    const std::string base = "/tmp/vantrel-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++counter);
    // Gives a host path its Windows spelling under Z:, so "/tmp/x.sh" becomes "Z:\tmp\x.sh".
    auto windowsPath = [](std::string unixPath) {
        for (char& c : unixPath) {
            if (c == '/')
                c = '\\';
        }
        return "Z:" + unixPath;
    };
    // The script's output goes to .out, and its exit status is written to .tmp and then renamed,
    // so a reader never sees a half-written status file.
    WriteWholeFile(windowsPath(base + ".sh"), "( " + script + "\n) >" + base + ".out 2>&1\necho $? >" + base +
                                                  ".tmp\nmv " + base + ".tmp " + base + ".status\n");
    std::string command = "/bin/sh " + base + ".sh";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    int status = -1;
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        const std::string statusFile = windowsPath(base + ".status");
        // Polls every 50 ms until timeoutMs; if no status file appears, or the start fails, -1 is
        // returned.
        for (unsigned waited = 0; waited <= timeoutMs; waited += 50) {
            if (FileExists(statusFile)) {
                status = std::atoi(ReadWholeFile(statusFile).c_str());
                break;
            }
            Sleep(50);
        }
    }
    if (output)
        *output = FileExists(windowsPath(base + ".out")) ? ReadWholeFile(windowsPath(base + ".out")) : "";
    for (const char* suffix : {".sh", ".out", ".status"})
        DeleteFileA(windowsPath(base + suffix).c_str());
    return status;
}

// Mounts a tmpfs of sizeKiB KiB on the host, creates the given folders, remounts it read-only when
// asked, then links it into the prefix's drive list under the letter. When the letter is taken or
// the script fails, m_why holds the reason.
HostDrive::HostDrive(char letter, unsigned sizeKiB, const std::vector<std::string>& folders, bool readOnly)
    : m_letter(static_cast<char>(toupper(letter)))
{
    // GetLogicalDrives sets bit 0 for A, so the letter D checks bit 3.
    if (GetLogicalDrives() & (1u << (m_letter - 'A'))) {
        m_why = std::string("drive ") + m_letter + ": is taken";
        return;
    }
    m_mountDir = "/tmp/vantrel-e2e-drive-" + std::string(1, static_cast<char>(tolower(m_letter))) + "-" +
                 std::to_string(GetCurrentProcessId());
    const std::string link = "\"$WINEPREFIX/dosdevices/" + std::string(1, static_cast<char>(tolower(m_letter))) +
                             ":\"";
    // set -e ends the script at its first failing command. The script stops when the prefix
    // variable is unset or the prefix already has an entry for the letter.
    std::string script = "set -e\n[ -n \"$WINEPREFIX\" ] || { echo WINEPREFIX is not set; exit 1; }\n"
                         "[ ! -e " + link + " ] && [ ! -L " + link + " ] || { echo the prefix has the drive; exit 1; }\n"
                         "mkdir -p " + m_mountDir + "\n"
                         "mount -t tmpfs -o size=" + std::to_string(sizeKiB) + "k,mode=0777 vantrel-e2e " + m_mountDir + "\n";
    for (const std::string& folder : folders)
        script += "mkdir -p '" + m_mountDir + "/" + folder + "'\n";
    if (readOnly)
        script += "mount -o remount,ro " + m_mountDir + "\n";
    script += "ln -s " + m_mountDir + " " + link + "\n";
    std::string output;
    const int status = RunHostScript(script, 30000, &output);
    // The drive counts as ready only if the script succeeded and Root() can be seen from this
    // side.
    m_ready = status == 0 && DirExists(Root());
    if (!m_ready)
        m_why = "cannot mount a tmpfs as drive " + std::string(1, m_letter) + ": (status " + std::to_string(status) +
                "): " + output;
}

HostDrive::~HostDrive()
{
    // m_mountDir is empty only when the letter was taken, and then nothing was mounted or linked.
    if (m_mountDir.empty())
        return;
    // The link only if it is ours; a mount still busy goes lazily.
    const std::string link = "\"$WINEPREFIX/dosdevices/" + std::string(1, static_cast<char>(tolower(m_letter))) +
                             ":\"";
    // The link goes only if it points at this mount. A busy mount falls back to a lazy unmount,
    // and the script always exits 0.
    RunHostScript("[ \"$(readlink " + link + ")\" = " + m_mountDir + " ] && rm -f " + link + "\n"
                  "if mountpoint -q " + m_mountDir + "; then umount " + m_mountDir + " || umount -l " + m_mountDir +
                      "; fi\n"
                  "rmdir " + m_mountDir + " 2>/dev/null\nexit 0",
                  30000);
}

} // namespace e2e
