// The reading of the journal (transaction/Journal.h), used by the uninstaller,
// which rolls back what the journal of a cut-off run names.
#include "transaction/Journal.h"

#include "RiRavLib/Path.h"

namespace {

// What a journal can say is to be undone: what a run makes, and the
// association it replaces. The record's notes (the shared resources, the
// association's removal by the uninstaller) are no undo of a change.
const UninstallActionKind kUndoKinds[] = {
    UninstallActionKind::Directory,   UninstallActionKind::File,    UninstallActionKind::MainFile,
    UninstallActionKind::RegistryKey, UninstallActionKind::Service, UninstallActionKind::ComServer,
    UninstallActionKind::PreviousFileAssociation,
};

// The run's own lines, in this order, after the first.
struct HeaderLine {
    const char* name;
    std::string RunJournal::*field;
    const char* what;
};
const HeaderLine kHeader[] = {
    {"site", &RunJournal::site, "site"},
    {"installDir", &RunJournal::installDir, "install directory"},
    {"programsFolder", &RunJournal::programsFolder, "Start-menu Programs folder"},
};
const size_t kHeaderLines = 1 + sizeof kHeader / sizeof kHeader[0];

bool SplitStatement(const std::string& line, std::string& name, std::string& value)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    name = line.substr(0, equals);
    value = line.substr(equals + 1);
    return true;
}

bool ReadLines(const std::string& text, RunJournal& journal, std::string& why)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // What follows the last line feed is the statement that was being written
    // when the run was cut off. Its change never began; but a text that
    // cannot be the start of a journal at all is no journal.
    const std::string torn = text.substr(start);
    const std::string firstLine = kJournalFirstLine;
    if (lines.empty()) {
        if ((firstLine + "\r").compare(0, torn.size(), torn) != 0) {
            why = "it is not a journal of this installer";
            return false;
        }
        return true;
    }
    if (lines[0] != firstLine) {
        why = "it is not a journal of this installer (its first line is '" + lines[0] + "')";
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string name, value;
        const std::string where = "line " + std::to_string(i + 1);
        if (journal.committed) {
            why = where + " follows the end of a committed run";
            return false;
        }
        if (line == "committed" && i >= kHeaderLines) {
            journal.committed = true;
            continue;
        }
        // A run writes no line break and no NUL into a value.
        if (line.find_first_of(std::string("\r\0", 2)) != std::string::npos || !SplitStatement(line, name, value)) {
            why = where + " is no statement";
            return false;
        }
        if (i < kHeaderLines) {
            const HeaderLine& header = kHeader[i - 1];
            if (name != header.name) {
                why = where + " should name the run's " + header.what;
                return false;
            }
            journal.*header.field = value;
            continue;
        }
        if (value.empty()) {
            why = where + " is no statement";
            return false;
        }
        bool known = false;
        for (UninstallActionKind kind : kUndoKinds) {
            if (name == UninstallTokenName(kind)) {
                journal.changes.push_back({kind, value});
                known = true;
                break;
            }
        }
        if (!known) {
            why = where + ": unknown statement '" + name + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadJournal(const std::string& text, RunJournal& journal, std::string& why)
{
    journal = RunJournal();
    if (ReadLines(text, journal, why))
        return true;
    journal = RunJournal();
    return false;
}
