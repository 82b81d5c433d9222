/*
 * Builds the control panel command line, starts it as a process and returns at once; a failed
 * start is ignored.
 */
#include "installer/ControlPanel.h"

#include <windows.h>

#include <vector>

void LaunchControlPanel(const std::string& installDir)
{
    const std::string commandLine = ControlPanelCommandLine(installDir);
    // CreateProcessA may write into its command line.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        // Both handles are closed straight away, so the control panel is never waited for.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
