// Who may change the folders the programs make. The product's service runs
// as the system account from its install folder, so whoever can write there
// can have a program or DLL of theirs run with the highest rights: the
// install folder belongs to administrators, as Program Files does (full
// control for SYSTEM and Administrators, read and execute for Users,
// nothing taken from the folder above, everything inside inheriting it). The
// temporary folders the programs start copies of themselves from belong to
// the user running them and SYSTEM alone.
//
// An access list is described here as plain data (SIDs as text, rights and
// flags with the system's values), so that what the programs set and how
// they judge a list they find are decided in one place and tested on the
// host. FolderAccess_win32 turns a description into the system's security
// descriptor and reads one back.
#pragma once

#include <string>
#include <vector>

extern const char* const kSystemSid;          // "S-1-5-18", the system account
extern const char* const kAdministratorsSid;  // "S-1-5-32-544"
extern const char* const kUsersSid;           // "S-1-5-32-545"

// Inheritance flags of an entry (the ACE flags).
namespace AccessFlags {
constexpr unsigned ObjectInherit = 0x1;     // files inside get it
constexpr unsigned ContainerInherit = 0x2;  // folders inside get it
constexpr unsigned NoPropagate = 0x4;       // only one level down
constexpr unsigned InheritOnly = 0x8;       // not for the folder itself
constexpr unsigned Inherited = 0x10;        // came from the folder above
}  // namespace AccessFlags

// File access rights (an access mask).
namespace AccessRights {
constexpr unsigned long FullControl = 0x1F01FF;     // FILE_ALL_ACCESS
constexpr unsigned long ReadAndExecute = 0x1200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
}  // namespace AccessRights

struct AccessEntry {
    bool allow = true;  // an access-allowed entry; else one that denies
    unsigned flags = 0;
    unsigned long rights = 0;
    std::string trustee;  // the SID as text ("S-1-5-18")
    bool operator==(const AccessEntry& other) const
    {
        return allow == other.allow && flags == other.flags && rights == other.rights && trustee == other.trustee;
    }
};

struct AccessList {
    bool present = true;        // false: no list at all, which lets everyone do anything
    bool isProtected = false;   // takes nothing from the folder above
    std::vector<AccessEntry> entries;
};

// The install folder's list.
AccessList AdministratorsFolderAccess();

// A private temporary folder's list: the user (SID as text) and SYSTEM.
AccessList PrivateFolderAccess(const std::string& userSid);

// What a file (or a folder) inside a folder with the given list inherits of
// it, as Windows works it out for an object made there.
AccessList InheritedAccess(const AccessList& folder, bool forFolder);

// The list, and the owner when one is given, in the system's text form
// (SDDL), for ConvertStringSecurityDescriptorToSecurityDescriptor.
std::string SecurityDescriptorText(const AccessList& list, const std::string& ownerSid);

// Someone other than SYSTEM, the administrators and the user running the
// program (an administrator) could create, change, delete or re-permit
// files with this list: a missing list, or an allowing entry with such a
// right for anyone else. Entries for the objects inside count too, since
// they decide who can change the files there.
bool LetsOthersWrite(const AccessList& list, const std::string& runningUserSid);

// The owner can always change the list; only these owners are trusted.
bool IsTrustedOwner(const std::string& ownerSid, const std::string& runningUserSid);

// The machine itself (Windows). Access lists need Windows 2000 or later (the
// text form of descriptors and SIDs); on older systems, and on Windows 95,
// 98 and Me, which know none, folders are made as the system makes them and
// nothing is read or changed.
bool AccessListsSupported();

// The SID of the user the process runs as. Throws InstallError naming the
// failed call.
std::string RunningUserSid();

// CreateDirectoryA with the list: false, with the system's error as the
// last error, when the folder is not made.
bool CreateFolderWithAccess(const std::string& path, const AccessList& list);

struct ObjectSecurity {
    std::string owner;  // SID as text
    AccessList list;
};

// The owner and list of an open file or folder (a HANDLE opened with
// READ_CONTROL). Throws InstallError naming the failed call.
ObjectSecurity ReadSecurity(void* handle);

// Sets the list, and the owner when one is given, of an open file or folder
// (a HANDLE opened with WRITE_DAC, and WRITE_OWNER for the owner): exactly
// these entries, protected or not as the list says. Throws InstallError
// naming the failed call.
void WriteSecurity(void* handle, const AccessList& list, const std::string& ownerSid);
