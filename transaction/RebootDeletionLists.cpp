/*
 * Handles the lists behind deletion at reboot without any system call: it finds and removes
 * deletion pairs in the pending-renames string list, and it parses, builds, extends and prunes the
 * WININIT.INI Rename section. The Win32 side reads the data, hands it to these functions and
 * writes back what they leave.
 */
#include "transaction/RebootDeletionLists.h"

#include "RiRavLib/Path.h"

namespace {

// The two prefixes differ only in their second character, so converting one into the other changes
// only that character.
const char kNtPrefix[] = "\\??\\";
const char kWin32LongPrefix[] = "\\\\?\\";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::string PendingSourceToWin32Path(const std::string& source)
{
    if (!StartsWith(source, kNtPrefix))
        return source;
    std::string path = source;
    path[1] = '\\';
    return path;
}

std::size_t RemovePendingDeletions(std::vector<std::string>& list, const std::string& targetShortPath,
                                   const ShortPathFunction& shortPath)
{
    std::size_t removed = 0;
    std::size_t i = 0;
    // Walks the list two strings at a time, a source and then a destination. A lone last string
    // never forms a pair and stays. After an erase, i does not move, so the pair that has moved
    // down into place is checked next.
    while (i + 1 < list.size()) {
        bool match = false;
        // Only an empty destination marks a deletion; pairs that name a destination are renames
        // and are kept.
        if (list[i + 1].empty()) {
            std::string shortSource;
            if (shortPath(PendingSourceToWin32Path(list[i]), shortSource)) {
                // The prefix is stripped so that the source compares with the target's plain short
                // path.
                if (StartsWith(shortSource, kWin32LongPrefix))
                    shortSource.erase(0, std::char_traits<char>::length(kWin32LongPrefix));
                match = EqualsIgnoreCase(shortSource, targetShortPath);
            }
        }
        if (match) {
            // Example: with {A, "", B, "C"} and A matching, erasing [0, 2) leaves {B, "C"} and
            // removed becomes 1.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i + 2));
            ++removed;
        } else {
            i += 2;
        }
    }
    return removed;
}

bool ProfileSectionMayBeTruncated(std::size_t used)
{
    // Example: with the buffer size 0x7fff (32767), any count of 32765 or more counts as possibly
    // cut.
    return used >= kRenameSectionBufferSize - 2;
}

std::string WininitDeletionEntry(const std::string& shortPath)
{
    return "NUL=" + shortPath;
}

std::vector<std::string> ParseProfileSection(const char* buffer, std::size_t used)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    // An empty string at the start position is the list's closing zero byte. Bounding by used also
    // stops at an entry that has no zero byte within the count.
    while (start < used && buffer[start] != '\0') {
        std::size_t end = start;
        while (end < used && buffer[end] != '\0')
            ++end;
        entries.emplace_back(buffer + start, end - start);
        start = end + 1;
    }
    return entries;
}

std::string ProfileSectionData(const std::vector<std::string>& entries)
{
    std::string data;
    for (const std::string& e : entries) {
        data += e;
        data += '\0';
    }
    data += '\0';
    return data;
}

SectionAppend AppendSectionEntry(std::vector<std::string>& entries, std::size_t used, const std::string& entry)
{
    for (const std::string& e : entries) {
        if (EqualsIgnoreCase(e, entry))
            return SectionAppend::AlreadyPresent;
    }
    // The new entry needs its length plus its own zero byte on top of used, and the sum must stay
    // below the buffer size. Example: used 32760 and a 6-character entry give 32767, which is not
    // below 0x7fff, so the result is Overflow.
    if (used + entry.size() + 1 >= kRenameSectionBufferSize)
        return SectionAppend::Overflow;
    entries.push_back(entry);
    return SectionAppend::Appended;
}

std::size_t RemoveSectionEntries(std::vector<std::string>& entries, const std::string& entry)
{
    std::size_t removed = 0;
    // Building a new vector keeps the order of the remaining entries without repeated erases. The
    // entries are moved out of the caller's vector, which the swap then replaces.
    std::vector<std::string> kept;
    kept.reserve(entries.size());
    for (std::string& e : entries) {
        if (EqualsIgnoreCase(e, entry))
            ++removed;
        else
            kept.push_back(std::move(e));
    }
    entries.swap(kept);
    return removed;
}
