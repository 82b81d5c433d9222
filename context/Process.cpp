/*
 * Appends the unattended flag and both handle values, as HexText writes them, to the uninstaller's
 * command line.
 */
#include "context/Process.h"

#include "RiRavLib/NumberText.h"

std::string UninstallerCommandLine(const std::string& commandLine, std::uintptr_t sectionHandle,
                                   std::uintptr_t eventHandle)
{
    return commandLine + " -unat" + " -result=" + HexText(sectionHandle) + " -done=" + HexText(eventHandle);
}
