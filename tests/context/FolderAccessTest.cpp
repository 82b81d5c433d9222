/*
 * Checks the access lists that FolderAccess builds and judges, using the SDDL text from
 * SecurityDescriptorText as the expected form. Allow, Deny and List build AccessList values by
 * hand. InheritedAccess derives what the objects inside a folder receive, LetsOthersWrite decides
 * whether anyone besides the given user could change a folder, and IsTrustedOwner checks owner
 * SIDs. Every check is a plain function call on values, with no shared state between tests.
 */
#include "context/FolderAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kUser = "S-1-5-21-1-2-3-1001";
const std::string kOtherUser = "S-1-5-21-1-2-3-1002";
const std::string kEveryone = "S-1-1-0";
const std::string kAuthenticatedUsers = "S-1-5-11";
const std::string kCreatorOwner = "S-1-3-0";
const std::string kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1851658448-3200397496";

// Short names for the inheritance bits, matching the two-letter SDDL flags OI, CI, NP, IO and ID
// that the expected strings use.
const unsigned OI = AccessFlags::ObjectInherit;
const unsigned CI = AccessFlags::ContainerInherit;
const unsigned NP = AccessFlags::NoPropagate;
const unsigned IO = AccessFlags::InheritOnly;
const unsigned ID = AccessFlags::Inherited;

// Allow leaves allow at its AccessEntry default; Deny builds the same entry and then switches
// allow off.
AccessEntry Allow(unsigned flags, unsigned long rights, const std::string& trustee)
{
    AccessEntry entry;
    entry.flags = flags;
    entry.rights = rights;
    entry.trustee = trustee;
    return entry;
}

AccessEntry Deny(unsigned flags, unsigned long rights, const std::string& trustee)
{
    AccessEntry entry = Allow(flags, rights, trustee);
    entry.allow = false;
    return entry;
}

AccessList List(std::vector<AccessEntry> entries)
{
    AccessList list;
    list.entries = std::move(entries);
    return list;
}

TEST(FolderAccess, TheInstallFolderIsTheAdministratorsAndUsersMayOnlyReadAndRun)
{
    // The folder's own list is protected (P in D:PAI), so nothing from the parent applies, and
    // each entry is passed on to both files and subfolders.
    const AccessList folder = AdministratorsFolderAccess();
    EXPECT_EQ("D:PAI(A;OICI;0x1f01ff;;;S-1-5-18)(A;OICI;0x1f01ff;;;S-1-5-32-544)(A;OICI;0x1200a9;;;S-1-5-32-545)",
              SecurityDescriptorText(folder, ""));
    // What the files and folders in it get, and the owner an existing
    // folder is given.
    EXPECT_EQ("D:AI(A;ID;0x1f01ff;;;S-1-5-18)(A;ID;0x1f01ff;;;S-1-5-32-544)(A;ID;0x1200a9;;;S-1-5-32-545)",
              SecurityDescriptorText(InheritedAccess(folder, false), ""));
    // With true the list is for a subfolder, so each entry keeps OICI beside ID and passes on
    // further, while the list for files carries only ID. A non-empty second argument adds the O:
    // owner part, and an empty one leaves it out.
    EXPECT_EQ("O:S-1-5-32-544D:AI(A;OICIID;0x1f01ff;;;S-1-5-18)(A;OICIID;0x1f01ff;;;S-1-5-32-544)"
              "(A;OICIID;0x1200a9;;;S-1-5-32-545)",
              SecurityDescriptorText(InheritedAccess(folder, true), kAdministratorsSid));
    // None of the three lists lets anyone but the running user write.
    for (const AccessList& list : {folder, InheritedAccess(folder, false), InheritedAccess(folder, true)})
        EXPECT_FALSE(LetsOthersWrite(list, kUser)) << SecurityDescriptorText(list, "");
}

TEST(FolderAccess, APrivateFolderIsTheUsersAndTheSystemsAlone)
{
    const AccessList folder = PrivateFolderAccess(kUser);
    // The private list names only the system and the user; judged for another user, the same list
    // lets others write, because the user named in it is then someone else.
    EXPECT_EQ("D:PAI(A;OICI;0x1f01ff;;;S-1-5-18)(A;OICI;0x1f01ff;;;" + kUser + ")",
              SecurityDescriptorText(folder, ""));
    EXPECT_FALSE(LetsOthersWrite(folder, kUser));
    EXPECT_TRUE(LetsOthersWrite(folder, kOtherUser));
}

// A row: the parent entry's flags, whether the child is a folder, whether the child gets an entry
// at all, and the flags of that entry if it does.
struct InheritanceCase {
    const char* what;
    unsigned flags;
    bool forFolder;
    bool inherited;
    unsigned inheritedFlags;
};

TEST(FolderAccess, WhatTheObjectsInsideInherit)
{
    // OI alone reaches a subfolder only so it can pass on to the subfolder's files, so the child
    // gets IO. NP stops after one level, so a folder child keeps just ID, and OI with NP gives a
    // folder child nothing. An inherit-only parent loses IO in the child, and an entry without OI
    // or CI never reaches inside.
    const InheritanceCase cases[] = {
        {"files and folders, by a file", OI | CI, false, true, ID},
        {"files and folders, by a folder", OI | CI, true, true, OI | CI | ID},
        {"files only, by a file", OI, false, true, ID},
        {"files only, by a folder: passed on to its files", OI, true, true, OI | IO | ID},
        {"folders only, by a file", CI, false, false, 0},
        {"folders only, by a folder", CI, true, true, CI | ID},
        {"inherit-only, by a folder", OI | CI | IO, true, true, OI | CI | ID},
        {"one level down, by a folder", OI | CI | NP, true, true, ID},
        {"one level down, files only, by a folder", OI | NP, true, false, 0},
        {"the folder's own entry", 0, true, false, 0},
        {"the folder's own entry, by a file", 0, false, false, 0},
    };
    for (const InheritanceCase& c : cases) {
        const AccessList inherited =
            InheritedAccess(List({Allow(c.flags, AccessRights::FullControl, kUser)}), c.forFolder);
        ASSERT_EQ(c.inherited ? 1u : 0u, inherited.entries.size()) << c.what;
        if (c.inherited) {
            EXPECT_EQ(c.inheritedFlags, inherited.entries[0].flags) << c.what;
            EXPECT_EQ(kUser, inherited.entries[0].trustee) << c.what;
        }
        // No inherited list is ever protected.
        EXPECT_FALSE(inherited.isProtected) << c.what;
    }
}

struct WriteCase {
    const char* what;
    AccessList list;
    bool othersWrite;
};

AccessList Missing()
{
    // present set to false describes an object with no list at all, which is judged differently
    // from an empty list.
    AccessList list;
    list.present = false;
    return list;
}

TEST(FolderAccess, WhoElseCouldWrite)
{
    // A missing list counts as open to others, while an empty list grants nothing to anyone. Deny
    // entries, CREATOR OWNER entries and entries whose rights only change attributes do not count,
    // but an entry with an empty trustee does count.
    const WriteCase cases[] = {
        {"no list at all", Missing(), true},
        {"an empty list", List({}), false},
        {"Program Files",
         List({Allow(OI | CI, AccessRights::FullControl, kSystemSid),
               Allow(OI | CI, AccessRights::FullControl, kAdministratorsSid),
               Allow(OI | CI, AccessRights::ReadAndExecute, kUsersSid),
               Allow(OI | CI, AccessRights::FullControl, kTrustedInstaller),
               Allow(OI | CI | IO, 0x10000000, kCreatorOwner)}),
         false},
        {"a folder made under a drive's root: authenticated users may modify",
         List({Allow(OI | CI | ID, AccessRights::FullControl, kAdministratorsSid),
               Allow(OI | CI | ID, AccessRights::FullControl, kSystemSid),
               Allow(OI | CI | ID, AccessRights::ReadAndExecute, kUsersSid),
               Allow(ID, 0x1301bf, kAuthenticatedUsers), Allow(OI | CI | IO | ID, 0xe0010000, kAuthenticatedUsers)}),
         true},
        {"users may add files only to what is inside",
         List({Allow(OI | CI | IO, 0x2, kUsersSid)}), true},
        {"everyone may write (a folder of mode 777 under Wine)",
         List({Allow(OI | CI, AccessRights::FullControl, kSystemSid), Allow(OI | CI, AccessRights::FullControl, kUser),
               Allow(OI | CI, 0x1301ff, kEveryone)}),
         true},
        {"everyone may read (a folder of mode 755 under Wine), the running user owns it",
         List({Allow(OI | CI, AccessRights::FullControl, kSystemSid), Allow(OI | CI, AccessRights::FullControl, kUser),
               Allow(OI | CI, AccessRights::ReadAndExecute, kEveryone)}),
         false},
        {"another user has full control", List({Allow(OI | CI, AccessRights::FullControl, kOtherUser)}), true},
        {"users may create folders", List({Allow(0, 0x4, kUsersSid)}), true},
        {"users may delete what is inside", List({Allow(0, 0x40, kUsersSid)}), true},
        {"users may delete the folder itself", List({Allow(0, 0x10000, kUsersSid)}), true},
        {"users may change the list", List({Allow(0, 0x40000, kUsersSid)}), true},
        {"users may take it over", List({Allow(0, 0x80000, kUsersSid)}), true},
        {"users have generic write", List({Allow(0, 0x40000000, kUsersSid)}), true},
        {"users have generic all", List({Allow(0, 0x10000000, kUsersSid)}), true},
        {"users may change attributes only", List({Allow(0, 0x100 | 0x10, kUsersSid)}), false},
        {"an entry denying everyone everything", List({Deny(OI | CI, AccessRights::FullControl, kEveryone)}), false},
        {"an entry of a kind whose trustee is not read",
         List({Allow(OI | CI, AccessRights::FullControl, "")}), true},
        {"CREATOR OWNER, which stands for whoever makes an object inside",
         List({Allow(OI | CI, AccessRights::FullControl, kCreatorOwner)}), false},
    };
    // Every case is judged for kUser, so kUser's own full control never counts against a folder.
    for (const WriteCase& c : cases)
        EXPECT_EQ(c.othersWrite, LetsOthersWrite(c.list, kUser)) << c.what;
}

TEST(FolderAccess, OnlyAdministratorsTheSystemAndTheRunningUserAreTrustedOwners)
{
    // The trusted owners are kAdministratorsSid, kSystemSid, the long service SID and the running
    // user. An empty owner is refused even when the running user is also empty, so two empty
    // strings never match as the same user.
    EXPECT_TRUE(IsTrustedOwner(kAdministratorsSid, kUser));
    EXPECT_TRUE(IsTrustedOwner(kSystemSid, kUser));
    EXPECT_TRUE(IsTrustedOwner(kTrustedInstaller, kUser));
    EXPECT_TRUE(IsTrustedOwner(kUser, kUser));
    EXPECT_FALSE(IsTrustedOwner(kOtherUser, kUser));
    EXPECT_FALSE(IsTrustedOwner(kUsersSid, kUser));
    EXPECT_FALSE(IsTrustedOwner(kEveryone, kUser));
    EXPECT_FALSE(IsTrustedOwner("", kUser));
    EXPECT_FALSE(IsTrustedOwner("", ""));
}

}  // namespace
