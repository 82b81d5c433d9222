/*
 * Makes one shell shortcut per step through the shell link COM object, saved with IPersistFile
 * inside a COM apartment that lasts only for the save. The constructor checks for a full path and
 * records the change. It then saves, records the uninstall token, marks the step done and cancels
 * any pending reboot deletion of the path. Every failure goes through AcceptFailure and leaves the
 * step not done. Rollback removes the file or schedules it for reboot. ShortcutGroup owns the
 * steps and destroys them first to last.
 */
#include "transaction/ShortcutStep.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/OperationResult.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/InstallParams.h"
#include "duriv/OleLibrary.h"
#include "transaction/FailurePolicy.h"
#include "transaction/RebootDeletion.h"
#include "transaction/FileOperations.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

namespace {

// COM for the length of one shortcut's construction.
class ComApartment {
public:
    // S_FALSE, which means COM was already initialised on this thread in the same mode, also
    // counts as success and is balanced as well.
    ComApartment() : m_initialized(SUCCEEDED(Ole::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        // Only a successful initialisation is balanced: a thread that runs
        // COM in another mode keeps its own.
        if (m_initialized)
            Ole::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialized;
};

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Releases the one reference that the out-parameter call handed over.
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    Interface* operator->() const { return m_p; }
    // Used only on an empty pointer, because the call writes the slot directly without releasing
    // what it held.
    void** Out() { return reinterpret_cast<void**>(&m_p); }

private:
    Interface* m_p = nullptr;
};

// The HRESULT of IPersistFile::Save; a failure to get that far throws
// ComException.
HRESULT SaveShortcut(const ShortcutSpec& shortcut)
{
    ComPtr<IShellLinkA> link;
    // A failed creation throws ComException through ThrowIfComCallFailed; the constructor catches
    // it and turns it into the reason.
    ThrowIfComCallFailed(L"CoCreateInstance()", Ole::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                                       IID_IShellLinkA, link.Out()));
    // The setters' results are not checked; only the creation, the query and Save decide the
    // outcome.
    link->SetPath(shortcut.target.c_str());
    if (!shortcut.arguments.empty())
        link->SetArguments(shortcut.arguments.c_str());
    if (!shortcut.workingDirectory.empty())
        link->SetWorkingDirectory(shortcut.workingDirectory.c_str());
    if (!shortcut.description.empty())
        link->SetDescription(shortcut.description.c_str());
    // With no icon file given, the icon at iconIndex of the target itself is used.
    link->SetIconLocation(shortcut.iconFile.empty() ? shortcut.target.c_str() : shortcut.iconFile.c_str(), shortcut.iconIndex);

    ComPtr<IPersistFile> file;
    ThrowIfComCallFailed(L"QueryInterface()", link->QueryInterface(IID_IPersistFile, file.Out()));
    // IPersistFile::Save takes a wide path, so the ANSI name is converted first.
    const std::wstring path = WideFromAnsi(shortcut.shortcutFile);
    // TRUE makes the saved file the object's current file.
    return file->Save(path.c_str(), TRUE);
}

void AcceptFailure(const InstallParams& params, const std::string& shortcutFile, const std::string& reason)
{
    FailureMessages messages;
    messages.question = "Warning: creating shortcut '" + shortcutFile + "' failed.\nReason: " + reason +
                        ".\nDo you want to continue with the installation anyway?";
    messages.caption = "Creating Shortcut Failed";
    messages.cancelReason = "creating shortcut failed";
    messages.warningLine =
        "Warning: creating shortcut '" + shortcutFile + "' failed: " + reason;
    messages.abortLine =
        "Creating shortcut '" + shortcutFile + "' failed: " + reason + ", aborting";
    FailurePolicy(params, messages, ExitShortcutFailed);
}

}  // namespace

ShortcutStep::ShortcutStep(Transaction& transaction, const ShortcutSpec& shortcut)
    : TransactionStep(transaction), m_shortcutFile(shortcut.shortcutFile)
{
    ConsoleLine("Creating shortcut " + m_shortcutFile);

    // The shell would save a relative path into the current directory.
    if (!IsFullPath(m_shortcutFile)) {
        // Returning before WillChange leaves nothing recorded for a path that was never written.
        AcceptFailure(transaction.Params(), m_shortcutFile, "Not a full path: the system gave no folder to save it in");
        return;
    }

    // Save overwrites a shortcut of that name, which the undo deletes.
    transaction.WillChange(UninstallActionKind::File, m_shortcutFile);
    // If a ComException's text trims to empty, comFailure stays empty; saved is still E_FAIL then,
    // so the Save failure is reported instead.
    HRESULT saved = E_FAIL;
    std::string comFailure;
    {
        // The block ends the apartment before any failure is shown. SaveShortcut has already
        // released every interface by the time it returns.
        ComApartment apartment;
        try {
            saved = SaveShortcut(shortcut);
        } catch (const ComException& e) {
            comFailure = ShortcutFailureReason(e.what());
        }
    }
    if (!comFailure.empty()) {
        AcceptFailure(transaction.Params(), m_shortcutFile, comFailure);
        return;
    }
    if (FAILED(saved)) {
        AcceptFailure(transaction.Params(), m_shortcutFile, "IPersistFile::Save() failed");
        return;
    }

    // The uninstall token is recorded only after a successful save, whereas WillChange was
    // recorded before the attempt.
    transaction.AppendUninstallParam(UninstallActionKind::File, m_shortcutFile);
    // CancelDeleteOnReboot's result is ignored, since finding no pending deletion of the path is
    // the usual case.
    m_done = true;
    // An earlier uninstallation may have left this path to be deleted at the
    // next reboot, which would take the new shortcut with it.
    CancelDeleteOnReboot(m_shortcutFile);
}

ShortcutStep::~ShortcutStep()
{
    // The file is deleted now, or scheduled for deletion at reboot when deleting fails, with these
    // texts for the console and the box.
    RollBack([this] {
        RemovalTexts texts;
        texts.rollbackLine = "Rollback: removing previously created shortcut " + m_shortcutFile;
        texts.failureLine = "Shortcut deletion failed: ";
        texts.boxNote = "The shortcut will be scheduled for removal on reboot.";
        texts.boxCaption = "Shortcut Removal Failed";
        texts.schedulingLine = "Scheduling remove shortcut on reboot";
        texts.schedulingFailedLine = "Scheduling remove shortcut failed";
        RemoveOrScheduleOnReboot(m_transaction.Params(), RemovalKind::File, m_shortcutFile, texts);
    });
}

void ShortcutGroup::Add(const ShortcutSpec& shortcut)
{
    // Room first: once the shortcut is made, taking it must not fail.
    m_steps.reserve(m_steps.size() + 1);
    // After reserve, push_back cannot reallocate, so a step that has been constructed always ends
    // up stored.
    m_steps.push_back(std::make_unique<ShortcutStep>(*m_transaction, shortcut));
}

void ShortcutGroup::UndoInCreationOrder()
{
    // Resetting the steps one by one runs their destructors, and so their rollbacks, from first to
    // last, rather than relying on the order in which the vector destroys its elements. clear then
    // drops the empty pointers.
    for (std::unique_ptr<ShortcutStep>& step : m_steps)
        step.reset();
    m_steps.clear();
}
