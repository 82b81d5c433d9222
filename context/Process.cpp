#include "context/Process.h"

#include <cstdio>

namespace {

std::string Hex(std::uintptr_t value)
{
    char text[2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string UninstallerCommandLine(const std::string& commandLine, std::uintptr_t sectionHandle,
                                   std::uintptr_t eventHandle)
{
    return commandLine + " -unat" + " -result=" + Hex(sectionHandle) + " -done=" + Hex(eventHandle);
}
