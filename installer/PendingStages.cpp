#include "installer/PendingStages.h"

// Cancel is the dialog's answer when it cannot be shown.
int ShowInstallerDialogStandIn()
{
    return 2;
}

