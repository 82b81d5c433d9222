// The channel through which a relaunched uninstaller hands its result to
// whoever waits for it: an inheritable 4-byte section that receives the
// 32-bit result and a manual-reset event signalled once it is there. The
// installer creates the pair when it replaces a site; the uninstaller creates
// it itself when it was started without one.
#pragma once

#include <windows.h>

#include <string>

class ResultHandoff {
public:
    // A new, inheritable pair, the section holding kNoUninstallResult until a
    // result is written. Throws InstallError when either cannot be made.
    ResultHandoff();
    // The pair named on the command line (handle values in hexadecimal),
    // inherited from the starting process; not closed by this object.
    ResultHandoff(HANDLE section, HANDLE event);
    ~ResultHandoff();
    ResultHandoff(const ResultHandoff&) = delete;
    ResultHandoff& operator=(const ResultHandoff&) = delete;

    // The command line of the next process: base, then " -unat -result=<hex>
    // -done=<hex>", as the installer starts an uninstaller.
    std::string CommandLine(const std::string& base) const;

    // Writes the result and signals the event; false when the section could
    // not be written.
    bool Deliver(unsigned long result);

    // Waits for the event or for the process to end, whichever comes first,
    // and returns the result written. Throws InstallError when the process
    // ended without signalling (its exit code is no result: it may have been
    // ended from outside) or signalled without writing.
    unsigned long Await(HANDLE process);

private:
    HANDLE m_section = nullptr;
    HANDLE m_event = nullptr;
    bool m_owned = false;
};

// "1a2b" -> handle; false for anything that is not lower- or upper-case hex.
bool ParseHandleValue(const std::string& text, HANDLE& handle);
