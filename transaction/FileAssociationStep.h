// Installation step: a file extension registered for the whole machine under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes. The extension key names a ProgID, and
// the ProgID key carries a description, an icon and the shell verbs with
// their command lines. The step remembers the extension's previous
// association, and its undo puts that back (or deletes the extension key when
// there was none); the ProgID's keys are left to the uninstaller's tokens.
#pragma once

#include "transaction/Transaction.h"

#include <string>
#include <vector>

struct FileVerb {
    std::string name;
    std::string command;
};

// How a ProgID is shown: with at least three dots, the first, second and last
// become blanks ("Corvane.Vantrel.4.07.Settings" is "Corvane Vantrel 4.07
// Settings"); otherwise unchanged.
std::string ProgIdDisplayForm(const std::string& progId);

// One thing the registration does, in order: set a key's default value
// (created when missing), or append a -delRegKey token for a key.
struct AssociationAction {
    enum Kind { SetDefaultValue, AppendDeleteToken };
    Kind kind;
    std::string key;    // "HKEY_LOCAL_MACHINE\SOFTWARE\Classes\..."
    std::string value;  // SetDefaultValue only
};

// Every key is written before its token is appended, so that the uninstaller
// is told only of keys that exist; tokens of subkeys come before their parent.
std::vector<AssociationAction> AssociationActions(const std::string& progId, const std::string& extension,
                                                  const std::string& description, const std::string& icon,
                                                  const std::vector<FileVerb>& verbs);

// "HKEY_LOCAL_MACHINE\SOFTWARE\Classes" joined with a ProgID or extension.
std::string ClassesKeyPath(const std::string& name);

class FileAssociationStep : public TransactionStep {
public:
    // A registry failure goes through the failure policy (exit 112 when the
    // installation stops). When the installation stops after the extension
    // key was rewritten, the previous association is put back first. Done()
    // once the extension key names the new ProgID.
    FileAssociationStep(Transaction& transaction, const std::string& progId, const std::string& extension,
                        const std::string& description, const std::string& icon, const std::vector<FileVerb>& verbs);
    ~FileAssociationStep();

    const std::string& PreviousAssociation() const { return m_previous; }

private:
    void Undo();

    std::string m_extension;
    std::string m_extensionKey;
    std::string m_previous;
};
