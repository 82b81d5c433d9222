// The maker's registry key HKEY_LOCAL_MACHINE\SOFTWARE\Corvane. It is made
// once before the installation steps run and is never rolled back: the
// product's programs keep their settings under it across installations. On
// the NT family a key that existed already gets the access-control list of
// HKEY_LOCAL_MACHINE\SOFTWARE again, in case an earlier product left it
// narrower than the service needs.
#pragma once

#include "context/TokenGroups.h"

#include <functional>
#include <memory>
#include <string>

struct InstallParams;

// The two key-security calls, which the installer does not import but
// resolves from "Advapi32.dll" at run time. Both return a Windows error
// code. Keys (HKEY) and security descriptors are opaque here.
class KeySecurityFunctions {
public:
    virtual ~KeySecurityFunctions() = default;
    virtual long GetKeySecurity(void* key, unsigned long information, void* descriptor, unsigned long* size) = 0;
    virtual long SetKeySecurity(void* key, unsigned long information, void* descriptor) = 0;
};

// Loads "Advapi32.dll" and resolves RegGetKeySecurity and RegSetKeySecurity;
// throws DllLoader::Err when it cannot. The library stays loaded as long as
// the object lives.
std::unique_ptr<KeySecurityFunctions> LoadKeySecurityFunctions();

// Everything the key step asks of the machine besides the key itself.
struct ProductKeySystem {
    std::string productSubKey = "SOFTWARE\\Corvane";  // under HKEY_LOCAL_MACHINE
    std::string referenceSubKey = "SOFTWARE";         // whose DACL is copied
    std::function<bool()> isNtPlatform;
    std::function<bool(TokenGroup group, bool valueOnError)> isMemberOfGroup;
    std::function<std::unique_ptr<KeySecurityFunctions>()> loadKeySecurity;
};

// The machine itself: OsVersionInfo, the process token, Advapi32.
ProductKeySystem SystemProductKeySystem();

// Prints "Creating Corvane registry key" and makes sure the key is in place.
// A failure is reported with hints about the user's rights; an administrator
// may go on (Yes, or -force), everybody else ends with SilentExit{106}.
void CreateProductRegistryKey(const InstallParams& params);
void CreateProductRegistryKey(const InstallParams& params, const ProductKeySystem& system);

// The failure report, apart from the registry work: the exception text with
// one trailing line feed, carriage return and full stop taken off, each only
// if present.
std::string ProductKeyFailureReason(const std::string& exceptionText);

struct ProductKeyFailure {
    bool created;           // RegCreateKeyExA succeeded: the DACL was the trouble
    std::string reason;     // ProductKeyFailureReason of the exception
    bool adminForHint;      // membership of Administrators, unknown taken as no
    bool adminForDecision;  // membership of Administrators, unknown taken as yes
    bool powerUser;         // membership of Power Users, unknown taken as no
};

// Shows or prints the failure; returns when an administrator chose to go on,
// else throws SilentExit{106}.
void ReportProductKeyFailure(const InstallParams& params, const ProductKeyFailure& failure);
