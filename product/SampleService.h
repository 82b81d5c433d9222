// The sample server's Windows service: what "Vantrel.exe -service" registers
// with the service control manager and "Vantrel.exe /unregserver" removes.
#pragma once

#include <windows.h>

#include <cstddef>

// The service of the executable at exePath is named "Vantrel " followed by
// the folder the executable lies in, with every '\' and '/' of it replaced
// by '|' (the service manager accepts neither in a name), cut at 256
// characters. Two sites of the product live in two folders and so register
// two services; the service manager compares names ignoring case.
void SampleServiceName(const char* exePath, char* name, size_t size);

// Registers the executable: a service of its own process, started on demand,
// whose program is the quoted executable path. A registration of the same
// name that is already there is pointed at this executable. Returns 0 or the
// Windows error code of the failed call.
DWORD RegisterSampleService(const char* exePath);

// Deletes the registration. Returns 0, also when there is none (nothing is
// left to do), or the Windows error code of the failed call.
DWORD UnregisterSampleService(const char* exePath);
