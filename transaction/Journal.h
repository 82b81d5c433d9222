// The journal of a run: what the run is about to change on the machine and
// how each change is undone, written ahead of every change and kept where it
// survives the run (transaction/JournalFile.h). A run that is cut off (ended
// from outside, a power cut) leaves it behind, and the next run for the site
// rolls the cut-off run back from it before it does anything else; a run
// that commits, or whose rollback has ended, removes it.
//
// The journal is text, one statement a line, each ended by a line feed:
//
//   Corvane Vantrel journal 1
//   site=Vantrel-Lab
//   installDir=C:\Program Files\Vantrel-Lab
//   programsFolder=C:\Users\admin\AppData\Roaming\Microsoft\Windows\Start Menu\Programs
//   delDir=C:\Program Files\Vantrel-Lab
//   delFile=C:\Program Files\Vantrel-Lab\Vantrel.exe
//   ...
//
// After the first line, the run's site, install directory and Start-menu
// Programs folder (the account's that ran it, which need not be the
// account's that rolls it back), each
// statement is the undo of one change, in the order the changes were made,
// named as the uninstall record names its tokens (context/UninstallRecord.h):
// removing what the run made (a directory or file that was not there, a
// registry key, a registration) or putting back an association the run
// replaces. A change that leaves what existed before as it was (a directory
// that was there, a file the run overwrites) has nothing to undo and no
// statement, as a rollback in the running process keeps it too.
//
// Each statement is written through before its change begins, so a cut can
// lose the change but never its statement. A cut while a statement is being
// written leaves a last line without its line feed: its change never began,
// and reading drops it. A run that commits ends its journal with the line
// "committed" before it removes the file, so that a journal which could not
// be removed never undoes an installation that was completed.
#pragma once

#include "context/UninstallRecord.h"

#include <string>
#include <vector>

struct RunJournal {
    std::string site;
    std::string installDir;
    std::string programsFolder;  // may be empty
    std::vector<UninstallAction> changes;  // the undo of each change, oldest first
    bool committed = false;                // the changes stay; nothing is undone
};

// The first line: the format, by number. A later format gets a new number,
// which this version refuses to read rather than guess at.
extern const char kJournalFirstLine[];

// The first lines of a run's journal.
std::string JournalBeginning(const std::string& site, const std::string& installDir,
                             const std::string& programsFolder);

// The last line of a run that has committed.
std::string JournalCommitted();

// One statement, its line feed included. Throws InstallError for a value
// that a line cannot hold (a line break or a NUL in it).
std::string JournalStatement(const UninstallAction& undo);

// Reads a journal. False, with why saying what is wrong, when the text is no
// journal or one of its lines cannot be read; a damaged journal is never read
// in part.
bool ReadJournal(const std::string& text, RunJournal& journal, std::string& why);
