// The list work behind deletion at reboot, apart from the system calls: the
// NT family's "PendingFileRenameOperations" pairs and the "Rename" section
// of WININIT.INI on older platforms.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The short (8.3) form of a path; false when the system cannot give one
// (for example because the path does not exist).
using ShortPathFunction = std::function<bool(const std::string& path, std::string& shortPath)>;

// A pending deletion's source as the system records it ("\??\C:\x") in the
// form the file functions take ("\\?\C:\x"); other texts are unchanged.
std::string PendingSourceToWin32Path(const std::string& source);

// Removes every deletion pair (source, empty destination) of the list whose
// source, shortened, is the target's short path; renames and an odd last
// string stay, and the remaining pairs keep their order. A source that cannot
// be shortened is kept. Returns the number of pairs removed.
std::size_t RemovePendingDeletions(std::vector<std::string>& list, const std::string& targetShortPath,
                                   const ShortPathFunction& shortPath);

// The size of the section buffer on older platforms.
constexpr std::size_t kRenameSectionBufferSize = 0x7fff;

// True when a section read may have been cut to fit the buffer (the read
// returns the buffer size less two then): writing such a section back would
// lose the entries that did not fit.
bool ProfileSectionMayBeTruncated(std::size_t used);

// "NUL=" + short path: the WININIT.INI line that deletes the file.
std::string WininitDeletionEntry(const std::string& shortPath);

// The entries of a section as GetPrivateProfileSectionA returns it: used is
// the count it returned (0 for an empty section).
std::vector<std::string> ParseProfileSection(const char* buffer, std::size_t used);

// Entries each ended by a zero byte, the list by one more.
std::string ProfileSectionData(const std::vector<std::string>& entries);

enum class SectionAppend { AlreadyPresent, Appended, Overflow };

// Adds the entry unless the section has it already (case-insensitive) or the
// section together with it would not fit the buffer; used is the byte count
// the section read returned.
SectionAppend AppendSectionEntry(std::vector<std::string>& entries, std::size_t used, const std::string& entry);

// Drops every entry equal to the given one (case-insensitive); returns how
// many went.
std::size_t RemoveSectionEntries(std::vector<std::string>& entries, const std::string& entry);
