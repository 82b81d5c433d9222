// A program written into the temporary folder to be started from there (the
// uninstaller's copy of itself; the installer's copy of its uninstaller for
// an earlier release). The temporary folder is open to other processes of
// the same user, which must not be able to swap the file between its
// writing and its start and so run their own code with the rights of the
// program that starts it.
//
// So the file goes into a new folder of its own with a name nobody can
// foresee (never over anything that exists), whose access list lets only
// the running user and SYSTEM in (context/FolderAccess.h), and it is held
// open, shared for reading only, from its writing until the holder lets go,
// once the copy has started; the folder is held too, so that it cannot be
// renamed away. The file is written through one handle and then held
// through a second one that denies writing (the system cannot start a
// program that someone holds open for writing); what the second handle
// reads back must be what was written, so a change made in between is
// caught.
//
// The copy must not load anything from its folder: both programs confine
// their library loads to the system directory (duriv/DllSearchPath.h), and
// whoever starts the copy gives it another current directory.
#pragma once

#include <optional>
#include <string>

class HeldTemporaryCopy {
public:
    // Writes content as fileName into a new folder "Vantrel-<random>" of
    // temporaryDir (the temporary folder) and holds both. Throws
    // InstallError naming the failed call and the system's reason.
    HeldTemporaryCopy(const std::string& temporaryDir, const std::string& fileName, const std::string& content);
    // Lets go of the file and folder; both stay on disk.
    ~HeldTemporaryCopy();
    HeldTemporaryCopy(const HeldTemporaryCopy&) = delete;
    HeldTemporaryCopy& operator=(const HeldTemporaryCopy&) = delete;

    const std::string& folder() const { return m_folder; }
    const std::string& path() const { return m_path; }

    // Lets go early (the destructor does nothing more).
    void Release();

private:
    std::string m_folder;
    std::string m_path;
    void* m_folderHandle = nullptr;
    void* m_fileHandle = nullptr;
};

// The whole content of a file; throws InstallError when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The temporary folder with its final backslash, read in UTF-16 and given in
// its ANSI form (RiRavLib/SystemPath.h); nothing when the system cannot say
// (the last error tells why). Throws UnspellablePath, which tells the user to
// move TEMP and TMP, when the folder has no ANSI form.
std::optional<std::string> TemporaryFolderPath();

// The same; throws InstallError "GetTempPath() failed: " + the system's
// reason when the system cannot say.
std::string TemporaryFolder();
