// Registry keys named by text: a root-key name, optionally followed by a
// backslash and a subkey path ("HKEY_LOCAL_MACHINE\SOFTWARE\Corvane").
#pragma once

#include <string>

struct RegistryPath {
    std::string rootName;
    // Everything after the first backslash, unchanged; empty names the root.
    std::string subkey;
    // The predefined key's value (0x80000000 for HKEY_CLASSES_ROOT ...), or 0
    // when the root name is not one of the seven long names. A null root is
    // passed on to the system as it is, so the first call on it fails with
    // the invalid-handle error rather than here.
    unsigned long rootKey = 0;
};

RegistryPath SplitRegistryPath(const std::string& path);

// The predefined key of a root name, compared case-insensitively; 0 for any
// other name (abbreviations such as "HKLM" included).
unsigned long PredefinedKeyValue(const std::string& rootName);
