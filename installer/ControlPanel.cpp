#include "installer/ControlPanel.h"

#include "RiRavLib/Path.h"
#include "context/ProductNames.h"

namespace {
// The command line buffer holds MAX_PATH characters and its terminator.
const std::string::size_type kCommandLineLimit = 260;
}  // namespace

std::string ControlPanelCommandLine(const std::string& installDir)
{
    std::string commandLine = "\"" + JoinPath(installDir, kControlPanelName) + "\" -FirstTime";
    if (commandLine.size() > kCommandLineLimit)
        commandLine.resize(kCommandLineLimit);
    return commandLine;
}
