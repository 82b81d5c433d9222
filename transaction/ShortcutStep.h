// Installation step: one shell shortcut (.lnk), made through the shell's
// link object and saved with IPersistFile. The destructor deletes the file
// again while the transaction rolls back, unless the shortcut was never
// saved; a file that cannot be deleted is left to the next reboot.
//
// ShortcutGroup holds the shortcuts of one installation. Its destruction
// undoes them in the order they were made, first to last, and not newest
// first as the other steps are undone.
#pragma once

#include "transaction/Transaction.h"

#include <memory>
#include <string>
#include <vector>

struct ShortcutSpec {
    std::string shortcutFile;      // full path of the .lnk
    std::string target;
    std::string arguments;         // empty: none set
    std::string workingDirectory;  // empty: none set
    std::string description;       // empty: none set
    std::string iconFile;          // empty: the target's icon
    int iconIndex = 0;
};

class ShortcutStep : public TransactionStep {
public:
    // A failure goes through the failure policy (exit 105 when the
    // installation stops); when it is accepted the step stays, not Done().
    ShortcutStep(Transaction& transaction, const ShortcutSpec& shortcut);
    ~ShortcutStep();

    const std::string& ShortcutFile() const { return m_shortcutFile; }

private:
    std::string m_shortcutFile;
};

// The reason shown for a failed COM call: the exception's text without one
// trailing full stop, since the question adds its own.
std::string ShortcutFailureReason(const std::string& comExceptionText);

class ShortcutGroup {
public:
    explicit ShortcutGroup(Transaction& transaction) : m_transaction(&transaction) {}
    ShortcutGroup(ShortcutGroup&&) = default;
    ShortcutGroup& operator=(ShortcutGroup&&) = delete;
    ~ShortcutGroup() { UndoInCreationOrder(); }

    // Makes the shortcut and takes the step, also when its failure was accepted.
    void Add(const ShortcutSpec& shortcut);

    const std::vector<std::unique_ptr<ShortcutStep>>& Steps() const { return m_steps; }

private:
    void UndoInCreationOrder();

    Transaction* m_transaction;
    std::vector<std::unique_ptr<ShortcutStep>> m_steps;
};
