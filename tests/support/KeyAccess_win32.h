// A machine key's access list set from its text form (SDDL), for tests that
// make the registry refuse a step for real. Header-only Win32.
#pragma once

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

// Nobody may set a value of the key; everything else is allowed.
constexpr const char* RefuseValuesAccess = "D:(D;;0x2;;;WD)(A;;KA;;;WD)";
constexpr const char* AllowAllAccess = "D:(A;;KA;;;WD)";

// The key under HKEY_LOCAL_MACHINE is created when missing.
inline void SetMachineKeyAccess(const std::string& subkey, const char* sddl)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0,
                                             READ_CONTROL | WRITE_DAC, nullptr, &key, nullptr))
        << subkey;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor)) << subkey;
    LocalFree(descriptor);
    RegCloseKey(key);
}
