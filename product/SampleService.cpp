/*
 * Derives one service name per installation folder and registers or unregisters the executable
 * with the service control manager. Registration tries to create the service first; if a service
 * of that name already exists, it rewrites that service's configuration to point at this
 * executable. ServiceHandle closes each manager and service handle on every return, and each
 * failure is reported as a nonzero Windows error code.
 */
#include "product/SampleService.h"

#include <cstdio>
#include <cstring>

namespace {

// The folder of the executable: everything before its last backslash.
size_t FolderLength(const char* exePath)
{
    const char* slash = std::strrchr(exePath, '\\');
    // With no backslash the folder length is 0, and the name is just "Vantrel ". For
    // "C:\Prog\Vantrel.exe" it is 7, which gives the name "Vantrel C:|Prog".
    return slash ? static_cast<size_t>(slash - exePath) : 0;
}

class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    // Copying is deleted so that a handle can never be closed twice.
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

DWORD LastErrorOrFailure()
{
    DWORD error = GetLastError();
    // A failure with no recorded error still returns a nonzero code, so callers never read it as
    // success.
    return error ? error : ERROR_GEN_FAILURE;
}

}  // namespace

void SampleServiceName(const char* exePath, char* name, size_t size)
{
    // For a buffer of 257, limit is 256, so snprintf writes at most 256 characters and a
    // terminating NUL.
    const int limit = static_cast<int>(size - 1 < 256 ? size - 1 : 256);
    std::snprintf(name, limit + 1, "Vantrel %.*s", static_cast<int>(FolderLength(exePath)), exePath);
    for (char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/')
            *c = '|';
    }
}

DWORD RegisterSampleService(const char* exePath)
{
    char name[257];
    SampleServiceName(exePath, name, sizeof name);
    char displayName[257];
    std::snprintf(displayName, sizeof displayName, "Corvane Vantrel sample server (%.*s)",
                  static_cast<int>(FolderLength(exePath)), exePath);
    // The buffer leaves room for the two quotes and the NUL around a path of up to MAX_PATH * 2
    // characters.
    char binary[MAX_PATH * 2 + 3];
    std::snprintf(binary, sizeof binary, "\"%s\"", exePath);

    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_CONNECT));
    if (!manager.get())
        return LastErrorOrFailure();
    // Only query access is requested, because the handle is needed just to learn whether creation
    // worked.
    ServiceHandle created(CreateServiceA(manager.get(), name, displayName, SERVICE_QUERY_CONFIG,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         binary, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (created.get())
        return 0;
    const DWORD error = LastErrorOrFailure();
    if (error != ERROR_SERVICE_EXISTS)
        return error;
    // The existing service is opened with change-config rights only, enough to repoint its program
    // and display name.
    ServiceHandle existing(OpenServiceA(manager.get(), name, SERVICE_CHANGE_CONFIG));
    if (!existing.get())
        return LastErrorOrFailure();
    if (!ChangeServiceConfigA(existing.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                              SERVICE_ERROR_NORMAL, binary, nullptr, nullptr, nullptr, nullptr, nullptr,
                              displayName))
        return LastErrorOrFailure();
    return 0;
}

DWORD UnregisterSampleService(const char* exePath)
{
    char name[257];
    SampleServiceName(exePath, name, sizeof name);
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.get())
        return LastErrorOrFailure();
    ServiceHandle service(OpenServiceA(manager.get(), name, DELETE));
    // Unregistering what is not registered has nothing left to do: a second
    // removal after one that was cut short finds the service gone already.
    if (!service.get())
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? 0 : LastErrorOrFailure();
    if (!DeleteService(service.get()))
        return LastErrorOrFailure();
    return 0;
}
