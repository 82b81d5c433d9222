// Installation step: one file inflated from a zlib-compressed BINARY resource
// of the installer (the uninstaller). The constructor records the file for
// uninstallation, confirms the overwrite of an existing file and writes it;
// the destructor deletes the file again unless it existed before, the step
// was kept, or -noRollback was given.
#pragma once

#include <string>

class InstallFileStep {
public:
    // An empty target means the uninstaller path of the run. Throws
    // SilentExit{104} when an existing file must not be overwritten, and
    // passes on the failures of the extraction.
    InstallFileStep(int resourceId, const std::string& target);
    ~InstallFileStep();

    InstallFileStep(const InstallFileStep&) = delete;
    InstallFileStep& operator=(const InstallFileStep&) = delete;

    void Keep() { keep = true; }
    const std::string& Target() const { return m_target; }

    // The file existed before (it is overwritten but never deleted), or the
    // step was committed. There is no done flag: the object exists only once
    // the file is written.
    bool keep = false;

private:
    std::string m_target;
};
