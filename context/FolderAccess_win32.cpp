/*
 * Carries the plain-data access lists of FolderAccess.h to and from Windows. The two text-form
 * conversions are looked up once in advapi32 and kept in a function-local static.
 * AccessListsSupported is true only when both were found. CreateFolderWithAccess then falls back
 * to the system's default security, while SidText and Descriptor throw InstallError through
 * RequireForms. Writing builds a descriptor from SecurityDescriptorText inside Descriptor, which
 * frees it when it goes out of scope. Reading takes an open object's owner and DACL and turns each
 * ACE into an AccessEntry with EntryOf.
 */
#include "context/FolderAccess.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/OsVersion.h"
#include "RiRavLib/WinError.h"
#include "duriv/DllLoader.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace {

using TextToDescriptor = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
using SidToText = BOOL(WINAPI*)(PSID, LPSTR*);

// The text forms arrived with Windows 2000: resolved at run time, so that
// the programs still start where they are missing.
struct TextForms {
    DllLoader advapi;
    TextToDescriptor toDescriptor = nullptr;
    SidToText sidToText = nullptr;

    TextForms()
    {
        // Windows 95, 98 and Me are not even probed, so both pointers stay null there.
        if (CurrentOsVersion().platformId != kOsPlatformWin32NT || !advapi.load("advapi32.dll", true))
            return;
        // When either lookup throws, both pointers are cleared, so support is all or nothing.
        try {
            toDescriptor = reinterpret_cast<TextToDescriptor>(
                advapi.getProc("ConvertStringSecurityDescriptorToSecurityDescriptorA"));
            sidToText = reinterpret_cast<SidToText>(advapi.getProc("ConvertSidToStringSidA"));
        } catch (const DllLoader::Err&) {
            toDescriptor = nullptr;
            sidToText = nullptr;
        }
    }
};

// Built on the first call and reused by every later one.
const TextForms& Forms()
{
    static const TextForms forms;
    return forms;
}

[[noreturn]] void Fail(const char* call, DWORD error)
{
    throw InstallError(std::string(call) + " failed: " + DescribeWindowsError(error));
}

const TextForms& RequireForms()
{
    // The reported reason is ERROR_CALL_NOT_IMPLEMENTED, and the message names the descriptor call
    // even when only the SID conversion was wanted.
    if (!AccessListsSupported())
        Fail("ConvertStringSecurityDescriptorToSecurityDescriptor()", ERROR_CALL_NOT_IMPLEMENTED);
    return Forms();
}

std::string SidText(PSID sid)
{
    // A null or invalid SID gives "". IsTrusted never matches "", so such an owner is untrusted
    // and such a trustee counts as someone else in LetsOthersWrite.
    if (!sid || !IsValidSid(sid))
        return "";
    LPSTR text = nullptr;
    if (!RequireForms().sidToText(sid, &text))
        Fail("ConvertSidToStringSid()", GetLastError());
    std::string result = text;
    // The conversion allocates the text with LocalAlloc; it is copied first, then freed.
    LocalFree(text);
    return result;
}

// A descriptor built from its text form, freed with the object.
class Descriptor {
public:
    Descriptor(const AccessList& list, const std::string& ownerSid)
    {
        // No size is asked for, so the out-parameter is null. On failure m_descriptor stays null
        // and the constructor throws, so the destructor never runs.
        if (!RequireForms().toDescriptor(SecurityDescriptorText(list, ownerSid).c_str(), SDDL_REVISION_1,
                                         &m_descriptor, nullptr))
            Fail("ConvertStringSecurityDescriptorToSecurityDescriptor()", GetLastError());
    }
    ~Descriptor() { LocalFree(m_descriptor); }
    // Not copyable, so the descriptor is freed exactly once.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    PSECURITY_DESCRIPTOR get() const { return m_descriptor; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

AccessEntry EntryOf(const ACE_HEADER* header)
{
    AccessEntry entry;
    // AccessFlags uses the system's ACE flag values, so the byte is taken over unchanged.
    entry.flags = header->AceFlags;
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE: {
        const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
        entry.rights = ace->Mask;
        // The SID is stored inside the ACE, starting at SidStart; the cast only drops const for
        // the PSID parameter.
        entry.trustee = SidText(const_cast<DWORD*>(&ace->SidStart));
        break;
    }
    case ACCESS_DENIED_ACE_TYPE: {
        const auto* ace = reinterpret_cast<const ACCESS_DENIED_ACE*>(header);
        entry.allow = false;
        entry.rights = ace->Mask;
        entry.trustee = SidText(const_cast<DWORD*>(&ace->SidStart));
        break;
    }
    // allow stays true and trustee stays "", so LetsOthersWrite treats any changing right here as
    // granted to someone else.
    default:
        // Object and conditional entries: whom they grant is not read here,
        // so they count as granting what they name to someone unknown. Their
        // mask follows the header in every layout.
        entry.rights = *reinterpret_cast<const ACCESS_MASK*>(header + 1);
        break;
    }
    return entry;
}

}  // namespace

bool AccessListsSupported()
{
    return Forms().toDescriptor != nullptr && Forms().sidToText != nullptr;
}

std::string RunningUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        Fail("OpenProcessToken()", GetLastError());
    // First try with 256 bytes; on ERROR_INSUFFICIENT_BUFFER, one retry with the size the system
    // reported.
    std::vector<unsigned char> buffer(256);
    DWORD size = 0;
    BOOL read = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
    if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(size);
        read = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
    }
    // Read before CloseHandle, which could overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!read)
        Fail("GetTokenInformation()", error);
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

bool CreateFolderWithAccess(const std::string& path, const AccessList& list)
{
    if (!AccessListsSupported())
        return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
    try {
        // No owner is given, so the creator owns the new folder.
        Descriptor descriptor(list, "");
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.get(), FALSE};
        return CreateDirectoryA(path.c_str(), &attributes) != FALSE;
    } catch (const InstallError&) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return false;
    }
}

ObjectSecurity ReadSecurity(void* handle)
{
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> buffer(1024);
    DWORD size = 0;
    BOOL read = GetKernelObjectSecurity(static_cast<HANDLE>(handle), wanted, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), &size);
    if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(size);
        read = GetKernelObjectSecurity(static_cast<HANDLE>(handle), wanted, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), &size);
    }
    if (!read)
        Fail("GetKernelObjectSecurity()", GetLastError());
    // The owner and ACL pointers read below point into buffer, so SidText copies everything out
    // before buffer goes away.
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();

    ObjectSecurity security;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted))
        Fail("GetSecurityDescriptorOwner()", GetLastError());
    security.owner = SidText(owner);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision))
        Fail("GetSecurityDescriptorControl()", GetLastError());
    // Protected means nothing is taken from the folder above.
    security.list.isProtected = (control & SE_DACL_PROTECTED) != 0;

    BOOL present = FALSE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted))
        Fail("GetSecurityDescriptorDacl()", GetLastError());
    // A DACL that is absent and one that is present but null both let everyone in. Both become
    // present = false, for which LetsOthersWrite answers true.
    security.list.present = present && acl;
    // Testing present in the condition keeps a null acl from being dereferenced.
    for (DWORD i = 0; security.list.present && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace))
            Fail("GetAce()", GetLastError());
        security.list.entries.push_back(EntryOf(static_cast<const ACE_HEADER*>(ace)));
    }
    return security;
}

void WriteSecurity(void* handle, const AccessList& list, const std::string& ownerSid)
{
    Descriptor descriptor(list, ownerSid);
    // The protected or unprotected flag is always passed, so the object's protection is set either
    // way as the list says.
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
                                (list.isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                  : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // Without an owner the descriptor carries no "O:" part and the owner is left as it is.
    if (!ownerSid.empty())
        what |= OWNER_SECURITY_INFORMATION;
    if (!SetKernelObjectSecurity(static_cast<HANDLE>(handle), what, descriptor.get()))
        Fail("SetKernelObjectSecurity()", GetLastError());
}
