/*
 * Creates or opens the product key under HKEY_LOCAL_MACHINE with the rights to read and rewrite
 * its access list. On the NT family it copies the reference key's DACL onto a key that already
 * existed. The hooks in ProductKeySystem supply the platform test, group membership and the
 * key-security calls loaded at run time, so the registry work can be run against other answers.
 * Any std::exception raised along the way is caught in one place, turned into a ProductKeyFailure
 * and passed to ReportProductKeyFailure, which either returns or ends the run.
 */
#include "transaction/CreateProductRegistryKey.h"

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/OsVersion.h"
#include "RiRavLib/WinError.h"
#include "context/TokenGroups.h"
#include "duriv/DllLoader.h"

#include <windows.h>

#include <exception>
#include <new>
#include <vector>

namespace {

using RegGetKeySecurityFn = LONG(WINAPI*)(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, LPDWORD);
using RegSetKeySecurityFn = LONG(WINAPI*)(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

class Advapi32KeySecurity : public KeySecurityFunctions {
public:
    // Each getProc result is cast through void* to its typed function pointer. The DllLoader
    // member keeps Advapi32.dll loaded for as long as these pointers are used.
    Advapi32KeySecurity()
    {
        m_advapi.load("Advapi32.dll", false);
        m_get = reinterpret_cast<RegGetKeySecurityFn>(
            reinterpret_cast<void*>(m_advapi.getProc("RegGetKeySecurity")));
        m_set = reinterpret_cast<RegSetKeySecurityFn>(
            reinterpret_cast<void*>(m_advapi.getProc("RegSetKeySecurity")));
    }
    long GetKeySecurity(void* key, unsigned long information, void* descriptor, unsigned long* size) override
    {
        // The interface's size travels through a DWORD local and is written back, so the caller
        // sees the size the call reported.
        DWORD bytes = *size;
        LONG result = m_get(static_cast<HKEY>(key), information, descriptor, &bytes);
        *size = bytes;
        return result;
    }
    long SetKeySecurity(void* key, unsigned long information, void* descriptor) override
    {
        return m_set(static_cast<HKEY>(key), information, descriptor);
    }

private:
    DllLoader m_advapi;
    RegGetKeySecurityFn m_get = nullptr;
    RegSetKeySecurityFn m_set = nullptr;
};

// Holds one registry key handle and closes it when leaving scope, including when an exception is
// thrown. Receive hands the API the address to fill.
class KeyHandle {
public:
    ~KeyHandle()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY* Receive() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// A security descriptor may be as large as the registry lets it be; the
// buffers are sized for the largest, with one spare byte.
constexpr DWORD kDescriptorSize = 204800;

// An allocation failure becomes an InstallError carrying the system's out-of-memory text, so it is
// reported like the registry failures.
std::vector<char> DescriptorBuffer()
{
    try {
        return std::vector<char>(kDescriptorSize + 1);
    } catch (const std::bad_alloc&) {
        throw InstallError(WinErrorMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
}

void CopyReferenceDacl(const ProductKeySystem& system, KeySecurityFunctions& security, HKEY productKey)
{
    KeyHandle referenceKey;
    // Only READ_CONTROL is requested, since the reference key's descriptor is read and never
    // written.
    LONG result =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, system.referenceSubKey.c_str(), 0, READ_CONTROL, referenceKey.Receive());
    if (result != ERROR_SUCCESS)
        throw InstallError("RegOpenKeyEx() failed: " + WinErrorMessage(static_cast<unsigned long>(result)));

    std::vector<char> referenceDescriptor = DescriptorBuffer();
    std::vector<char> productDescriptor = DescriptorBuffer();

    // Reading the product key's own descriptor first tells early whether the
    // key's security can be handled at all.
    unsigned long size = kDescriptorSize;
    result = security.GetKeySecurity(productKey, DACL_SECURITY_INFORMATION, productDescriptor.data(), &size);
    if (result != ERROR_SUCCESS)
        throw InstallError("RegGetKeySecurity() failed: " + WinErrorMessage(static_cast<unsigned long>(result)));
    // GetKeySecurity overwrites size with what it used, so size is reset to the full buffer before
    // each read.
    size = kDescriptorSize;
    result = security.GetKeySecurity(referenceKey.get(), DACL_SECURITY_INFORMATION, referenceDescriptor.data(), &size);
    if (result != ERROR_SUCCESS)
        throw InstallError("RegGetKeySecurity() failed: " + WinErrorMessage(static_cast<unsigned long>(result)));
    // Only the DACL part is written, so the product key's owner and other descriptor parts stay as
    // they were.
    result = security.SetKeySecurity(productKey, DACL_SECURITY_INFORMATION, referenceDescriptor.data());
    if (result != ERROR_SUCCESS)
        throw InstallError("RegSetKeySecurity() failed: " + WinErrorMessage(static_cast<unsigned long>(result)));
}

}  // namespace

std::unique_ptr<KeySecurityFunctions> LoadKeySecurityFunctions()
{
    return std::make_unique<Advapi32KeySecurity>();
}

ProductKeySystem SystemProductKeySystem()
{
    ProductKeySystem system;
    // Compares the running platform ID with the NT constant.
    system.isNtPlatform = [] { return CurrentOsVersion().platformId == kOsPlatformWin32NT; };
    system.isMemberOfGroup = [](TokenGroup group, bool valueOnError) {
        return IsTokenMemberOfGroup(group, valueOnError);
    };
    system.loadKeySecurity = LoadKeySecurityFunctions;
    return system;
}

void CreateProductRegistryKey(const InstallParams& params)
{
    CreateProductRegistryKey(params, SystemProductKeySystem());
}

void CreateProductRegistryKey(const InstallParams& params, const ProductKeySystem& system)
{
    ConsoleLine("Creating Corvane registry key");
    // created becomes true once RegCreateKeyExA succeeds. A later failure, in loading the security
    // calls or copying the DACL, is then reported as an access-control failure.
    bool created = false;
    try {
        KeyHandle productKey;
        DWORD disposition = 0;
        LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, system.productSubKey.c_str(), 0, nullptr, 0,
                                      READ_CONTROL | WRITE_DAC, nullptr, productKey.Receive(), &disposition);
        if (result != ERROR_SUCCESS)
            throw InstallError("RegCreateKeyEx() failed: " + WinErrorMessage(static_cast<unsigned long>(result)));
        created = true;
        // The security calls are loaded on every run that got the key, even when no DACL copy
        // follows.
        std::unique_ptr<KeySecurityFunctions> security = system.loadKeySecurity();
        // A new key inherits from its parent; only a key that was there
        // before may carry an access list of its own.
        if (system.isNtPlatform() && disposition == REG_OPENED_EXISTING_KEY)
            CopyReferenceDacl(system, *security, productKey.get());
    } catch (const std::exception& e) {
        // Membership is queried only after a failure, three times with different fallbacks.
        // Unknown membership suppresses the hint but still counts as administrator for the
        // decision.
        ProductKeyFailure failure;
        failure.created = created;
        failure.reason = ProductKeyFailureReason(e.what());
        failure.adminForHint = system.isMemberOfGroup(TokenGroup::Administrators, false);
        failure.adminForDecision = system.isMemberOfGroup(TokenGroup::Administrators, true);
        failure.powerUser = system.isMemberOfGroup(TokenGroup::PowerUsers, false);
        // If ReportProductKeyFailure returns, an administrator chose to go on, and this function
        // returns normally.
        ReportProductKeyFailure(params, failure);
    }
}
