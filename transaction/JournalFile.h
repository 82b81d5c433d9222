// Where a run's journal (transaction/Journal.h) lives, and its writing
// through to the disk. Each site's journal is the file "<site>.journal" in
// the folder "Corvane\Journal" of Program Files, which only administrators
// can write to; the installer makes the folder with an access list of its own
// that lets in the system and the administrators only. The registry would
// tie the journal to the site as well, but a change of it may be lost with
// the registry's own unsaved changes at a power cut even after RegFlushKey
// (Wine saves its registry only now and then); a file written and flushed
// stays.
//
// A running installation holds its journal open while it runs. It lets
// others read it and add to its end (the uninstaller it starts to remove the
// site's earlier release adds what that removal leaves to do), never delete
// it; every writer only appends. A journal that can be opened for reading
// with nobody else writing is one whose run has ended.
#pragma once

#include "transaction/Journal.h"
#include "transaction/Transaction.h"

#include <string>

// The folder of the sites' journals, and the file of one site's journal.
std::string JournalFolder();
std::string JournalPath(const std::string& site);

// Whether the site has a journal: a run for it was cut off (or is running).
bool JournalExists(const std::string& site);

// The journal of the running installation, or the end of it that a removal
// adds to.
class JournalFile : public ChangeJournal {
public:
    enum class Opening {
        // A new journal, which must not exist: a journal that is there
        // belongs to a run that is still to be rolled back.
        Begin,
        // The end of the site's journal, or a new one when there is none.
        Continue,
    };
    // Makes the folders when they are missing, then opens the journal, and
    // writes the beginning of a new one through. Throws InstallError.
    JournalFile(const std::string& site, const std::string& installDir, Opening opening = Opening::Begin);
    // Lets go of the file; it stays unless it was removed.
    ~JournalFile() override;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    void Write(const UninstallAction& undo) override;
    // Writes the end of a committed run through, then removes the journal.
    void Commit() override;
    // The file, and the folders that it leaves empty. Never throws.
    void Remove() override;

    const std::string& Path() const { return m_path; }

private:
    void Append(const std::string& text);

    std::string m_path;
    void* m_file = nullptr;
};

// The journal that a run of the site has left behind.
enum class LeftJournal {
    None,        // there is none
    InUse,       // its run is still running
    Unreadable,  // why says why
    Found,
};
LeftJournal ReadLeftJournal(const std::string& site, RunJournal& journal, std::string& why);
