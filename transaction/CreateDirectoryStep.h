// Installation step: one directory (the install directory, the Start-menu
// folder). The constructor records the -delDir token and creates the
// directory; the destructor removes it again while the transaction rolls
// back, unless it existed before. A directory that cannot be removed is
// scheduled for removal at the next reboot.
#pragma once

#include "transaction/Transaction.h"

#include <string>

struct InstallParams;

// Ends the run because the target path cannot be the directory, why being
// the system's own text ("The specified target path ..."): interactive, the
// box "Unable to create target directory '<path>': " + why + "." and exit
// code 103; unattended, that line ending ", aborting" and exit code 101.
[[noreturn]] void RefuseTargetDirectory(const InstallParams& params, const std::string& path, const std::string& why);

// Who may change the directory.
enum class DirectoryAccess {
    Inherited,       // what the folder above hands down (the Start-menu folder)
    Administrators,  // the install folder's own list (InstallFolderAccess.h); a
                     // link is refused, an existing directory taken over
};

class CreateDirectoryStep : public TransactionStep {
public:
    // Throws SilentExit (101, 102, 103) after reporting when the directory
    // cannot be had. requireEmpty asks for a directory without entries.
    CreateDirectoryStep(Transaction& transaction, const std::string& path, bool requireEmpty,
                        DirectoryAccess access = DirectoryAccess::Inherited);
    ~CreateDirectoryStep();

    const std::string& Path() const { return m_path; }
    // The directory was there before the step: it is never removed. Done()
    // tells that the step created it.
    bool Existed() const { return m_existed; }
    // An existing directory taken over for administrators could have been
    // written by someone else before.
    bool WasOpenToOthers() const { return m_wasOpenToOthers; }

private:
    std::string m_path;
    bool m_existed = false;
    bool m_wasOpenToOthers = false;
};
