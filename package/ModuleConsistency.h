// The two uses of the consistency scanner on real files: the installer's
// check of its own executable and the build's stamping of a linked one.
#pragma once

#include <string>

#ifdef _WIN32
struct HINSTANCE__;

// Scans the executable file of the module (null: the program itself) and
// compares the computed digest with the stored one. False when they differ or
// no stamped structure is found; ConsistencyErr when the file cannot be read.
bool VerifyModuleFileConsistency(HINSTANCE__* module = nullptr);
#endif

// The same check on a file named by its path.
bool VerifyFileConsistency(const std::string& path);

// Writes the digest of the file into its slot. ConsistencyErr when the file
// cannot be opened, read or written, carries no stamped structure or a
// misplaced certificate table, or is signed already (stamping comes first:
// the signature covers the slot).
void ApplyFileConsistencyDigest(const std::string& path);
