// The owner and access list of a file or folder as the system reports them
// (GetFileSecurityA), in the text form (SDDL), for tests that check what the
// programs set. Under Wine, lists are kept as Unix file modes: a folder made
// with no list reads back with an entry for Everyone (WD) that may read, or
// write too for mode 777; one made with the administrators' list, without
// it. Empty when the path cannot be read.
#pragma once

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

inline std::string FileSecurityText(const std::string& path)
{
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &size);
    std::vector<char> buffer(size ? size : 1);
    if (!GetFileSecurityA(path.c_str(), wanted, buffer.data(), size, &size))
        return "";
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer.data(), SDDL_REVISION_1, wanted, &text, nullptr))
        return "";
    std::string result = text;
    LocalFree(text);
    return result;
}

// An entry of the text lets Everyone (WD) create or change files: full
// control, or rights that hold FILE_WRITE_DATA (a folder of mode 777 under
// Wine reads back with 0x1301ff).
inline bool EveryoneMayWrite(const std::string& securityText)
{
    for (size_t end = securityText.find(";;;WD)"); end != std::string::npos;
         end = securityText.find(";;;WD)", end + 1)) {
        const size_t start = securityText.rfind('(', end);
        const std::string entry = securityText.substr(start + 1, end - start - 1);  // "A;flags;rights"
        if (entry.compare(0, 2, "A;") != 0)
            continue;
        const std::string rights = entry.substr(entry.find(';', 2) + 1);
        if (rights == "FA" || rights == "GA" || rights == "GW" ||
            (rights.compare(0, 2, "0x") == 0 && (std::stoul(rights, nullptr, 16) & 0x2)))
            return true;
    }
    return false;
}

// Sets no list at all on a folder (Wine: mode 777), as a folder that
// anyone may write to has.
inline bool LetEveryoneWrite(const std::string& path)
{
    SECURITY_DESCRIPTOR descriptor;
    return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE) &&
           SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
}
