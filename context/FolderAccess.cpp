#include "context/FolderAccess.h"

#include "RiRavLib/NumberText.h"

const char* const kSystemSid = "S-1-5-18";
const char* const kAdministratorsSid = "S-1-5-32-544";
const char* const kUsersSid = "S-1-5-32-545";

namespace {

// Installs and services of Windows itself own their files as this account.
const char kTrustedInstallerSid[] = "S-1-5-80-956008885-3418522649-1831038044-1851658448-3200397496";
// CREATOR OWNER and CREATOR GROUP grant nothing themselves: an object made
// inside gets their entries for its creator, who needed the right to make
// it from another entry, and an entry naming the creator is judged as such.
const char kCreatorOwnerSid[] = "S-1-3-0";
const char kCreatorGroupSid[] = "S-1-3-1";

// Rights that change what the folder holds or who may change it: creating
// files and folders, deleting the folder or what is in it, rewriting the
// list or the owner, and the generic rights that include them.
const unsigned long kChangingRights = 0x2 /* FILE_WRITE_DATA, FILE_ADD_FILE */ |
                                      0x4 /* FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY */ |
                                      0x40 /* FILE_DELETE_CHILD */ | 0x10000 /* DELETE */ |
                                      0x40000 /* WRITE_DAC */ | 0x80000 /* WRITE_OWNER */ |
                                      0x10000000 /* GENERIC_ALL */ | 0x40000000 /* GENERIC_WRITE */;

const unsigned kInheritedByAll = AccessFlags::ObjectInherit | AccessFlags::ContainerInherit;

bool IsTrusted(const std::string& sid, const std::string& runningUserSid)
{
    return sid == kSystemSid || sid == kAdministratorsSid || sid == kTrustedInstallerSid ||
           (!runningUserSid.empty() && sid == runningUserSid);
}

std::string FlagsText(unsigned flags)
{
    std::string text;
    if (flags & AccessFlags::ObjectInherit)
        text += "OI";
    if (flags & AccessFlags::ContainerInherit)
        text += "CI";
    if (flags & AccessFlags::NoPropagate)
        text += "NP";
    if (flags & AccessFlags::InheritOnly)
        text += "IO";
    if (flags & AccessFlags::Inherited)
        text += "ID";
    return text;
}

}  // namespace

AccessList AdministratorsFolderAccess()
{
    AccessList list;
    list.isProtected = true;
    list.entries = {{true, kInheritedByAll, AccessRights::FullControl, kSystemSid},
                    {true, kInheritedByAll, AccessRights::FullControl, kAdministratorsSid},
                    {true, kInheritedByAll, AccessRights::ReadAndExecute, kUsersSid}};
    return list;
}

AccessList PrivateFolderAccess(const std::string& userSid)
{
    AccessList list;
    list.isProtected = true;
    list.entries = {{true, kInheritedByAll, AccessRights::FullControl, kSystemSid},
                    {true, kInheritedByAll, AccessRights::FullControl, userSid}};
    return list;
}

AccessList InheritedAccess(const AccessList& folder, bool forFolder)
{
    AccessList inherited;
    for (const AccessEntry& entry : folder.entries) {
        const bool toFiles = (entry.flags & AccessFlags::ObjectInherit) != 0;
        const bool toFolders = (entry.flags & AccessFlags::ContainerInherit) != 0;
        const bool noPropagate = (entry.flags & AccessFlags::NoPropagate) != 0;
        AccessEntry child = entry;
        if (!forFolder) {
            if (!toFiles)
                continue;
            child.flags = AccessFlags::Inherited;
        } else if (toFolders) {
            child.flags = noPropagate ? AccessFlags::Inherited
                                      : (entry.flags & kInheritedByAll) | AccessFlags::Inherited;
        } else if (toFiles && !noPropagate) {
            // Not for the folder itself, only passed on to the files in it.
            child.flags = AccessFlags::ObjectInherit | AccessFlags::InheritOnly | AccessFlags::Inherited;
        } else {
            continue;
        }
        inherited.entries.push_back(child);
    }
    return inherited;
}

std::string SecurityDescriptorText(const AccessList& list, const std::string& ownerSid)
{
    std::string text;
    if (!ownerSid.empty())
        text += "O:" + ownerSid;
    if (!list.present)
        return text + "D:NO_ACCESS_CONTROL";
    // "AI": the list takes part in automatic inheritance, so that Windows
    // tells inherited entries from the folder's own when it passes lists on.
    text += std::string("D:") + (list.isProtected ? "P" : "") + "AI";
    for (const AccessEntry& entry : list.entries)
        text += std::string("(") + (entry.allow ? "A" : "D") + ";" + FlagsText(entry.flags) + ";0x" +
                HexText(entry.rights, 1) + ";;;" + entry.trustee + ")";
    return text;
}

bool LetsOthersWrite(const AccessList& list, const std::string& runningUserSid)
{
    if (!list.present)
        return true;
    for (const AccessEntry& entry : list.entries) {
        if (!entry.allow || !(entry.rights & kChangingRights))
            continue;
        if (IsTrusted(entry.trustee, runningUserSid) || entry.trustee == kCreatorOwnerSid ||
            entry.trustee == kCreatorGroupSid)
            continue;
        return true;
    }
    return false;
}

bool IsTrustedOwner(const std::string& ownerSid, const std::string& runningUserSid)
{
    return IsTrusted(ownerSid, runningUserSid);
}
