// What the installer dialog edits for the main sequence: proposed values go
// in, the user's choice comes back.
#pragma once

#include "context/Sites.h"

#include <string>
#include <vector>

struct InstallerDialogParams {
    bool acceptEULA = false;          // mirrors the licence check box at every click
    std::string installDir;           // rewritten whenever the location changes
    std::vector<SiteInfo> sites;      // the existing sites, in list order
    bool launchControlPanel = true;   // taken from its check box when Install is pressed
};
