// Stand-in for the product's control panel ("hostctrl.exe") and settings
// editor ("hoststgs.exe"): records its command line and succeeds.
#include "product/StartLog.h"

int main()
{
    RecordStart(nullptr, GetCommandLineA());
    return 0;
}
