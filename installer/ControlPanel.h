// Starting the product's control panel after an interactive installation.
#pragma once

#include <string>

// The quoted control panel path and " -FirstTime", cut to 260 characters.
std::string ControlPanelCommandLine(const std::string& installDir);

// Starts the control panel of the installed product (Windows) and does not
// wait for it; a control panel that does not start is no failure of the
// installation, which is complete by then.
void LaunchControlPanel(const std::string& installDir);
