// Installation step: one directory (the install directory, the Start-menu
// folder). The constructor records the -delDir token and creates the
// directory; the destructor removes it again unless it existed before, the
// step was kept, or -noRollback was given. A directory that cannot be
// removed is scheduled for removal at the next reboot.
#pragma once

#include <string>

class CreateDirectoryStep {
public:
    // Throws SilentExit (101, 102, 103) after reporting when the directory
    // cannot be had. requireEmpty asks for a directory without entries.
    CreateDirectoryStep(const std::string& path, bool requireEmpty);
    ~CreateDirectoryStep();

    CreateDirectoryStep(const CreateDirectoryStep&) = delete;
    CreateDirectoryStep& operator=(const CreateDirectoryStep&) = delete;

    // Commit: the directory stays.
    void Keep() { keep = true; }
    const std::string& Path() const { return m_path; }

    bool keep = false;  // existed before, or committed
    bool done = false;  // this step created the directory

private:
    std::string m_path;
};
