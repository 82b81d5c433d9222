#include "uninstaller/Relaunch.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/NumberText.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/SystemPath.h"
#include "RiRavLib/RunLog.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "context/CmdLine.h"
#include "context/ExitCodes.h"
#include "context/HeldTemporaryCopy.h"
#include "uninstaller/ResultHandoff.h"

#include <string>
#include <vector>

namespace {

std::string SystemDirectory()
{
    std::string directory;
    if (!SystemDirectoryPath(directory))
        throw InstallError("GetSystemDirectory() failed: " + DescribeWindowsError(GetLastError()));
    return directory;
}

// Runs a copy of this program from a folder of its own in the temporary
// directory with the same site and the given hand-off; returns the copy's
// process handle. The copy is held from its writing until it has started.
HANDLE StartTempCopy(const std::string& site, const ResultHandoff& handoff, const char* extra)
{
    // Neither process may hold the install directory as its current one, or
    // the directory could not be removed; nor may the copy have its own
    // folder as the current one. The system directory is neither, and
    // nobody else writes into it.
    const std::string currentDir = SystemDirectory();
    SetCurrentDirectoryA(currentDir.c_str());
    HeldTemporaryCopy copy(TemporaryFolder(),
                           "uninst-" + DecimalText(GetCurrentProcessId()) + "-" + DecimalText(GetTickCount()) + ".exe",
                           ReadWholeFile(ThisProgramPath()));

    // The copy waits for this process to end before it removes its file.
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);
    const std::string starter = HexText(reinterpret_cast<UINT_PTR>(self));
    std::string base = "\"" + copy.path() + "\" \"" + site + "\" -tempCopy=" + starter + " \"-starterFile=" +
                       LastPathComponent(ThisProgramPath()) + "\"";
    // The copy goes on with this run, so it goes on with its log: by the
    // full path, as its current directory is another.
    if (RunLogIsOpen())
        base += " " + QuotedOptionToken("log", AnsiFromWide(RunLogPath()));
    std::string command = handoff.CommandLine(base) + extra;
    std::vector<char> buffer(command.begin(), command.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The program is named as well as quoted: nothing else can be started
    // in its place.
    const BOOL started = CreateProcessA(copy.path().c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        currentDir.c_str(), &startup, &process);
    const DWORD error = GetLastError();
    copy.Release();
    if (self)
        CloseHandle(self);
    if (!started) {
        DeleteFileA(copy.path().c_str());
        RemoveDirectoryA(copy.folder().c_str());
        throw InstallError("CreateProcess() failed: " + DescribeWindowsError(error));
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

std::string ThisProgramPath()
{
    const std::wstring path = WideModuleFileName(nullptr);
    if (path.empty())
        throw InstallError("GetModuleFileName() failed: " + DescribeWindowsError(GetLastError()));
    return AnsiSystemPath(path, "The uninstaller's file",
                          "run a copy of it from a folder whose name that code page can spell");
}

int RelaunchFromTemporaryCopy(const std::string& site, HANDLE resultSection, HANDLE doneEvent)
{
    if (resultSection) {
        ResultHandoff handoff(resultSection, doneEvent);
        CloseHandle(StartTempCopy(site, handoff, ""));
        return UninstallResultPending;
    }
    ResultHandoff handoff;
    HANDLE copy = StartTempCopy(site, handoff, " -starterWaits");
    int result = UninstallPartlyFailed;
    try {
        result = static_cast<int>(handoff.Await(copy));
    } catch (const InstallError& e) {
        ConsoleLine(std::string("Uninstallation failed: ") + e.what());
    }
    CloseHandle(copy);
    return result;
}
