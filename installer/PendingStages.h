// Stages of the main sequence that are not built yet. Each stands in for the
// real stage with the effect of "nothing to do", so that the sequence around
// it runs for real; each is replaced by the real stage as it lands.
#pragma once

#include <string>

// The installer dialog: stands in as "closed without installing".
int ShowInstallerDialogStandIn();

