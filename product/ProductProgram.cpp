// Stand-in for each of the product's programs (server, control panel,
// settings editor): records its command line and succeeds.
#include "product/StartLog.h"

int main()
{
    RecordStart(nullptr, GetCommandLineA());
    return 0;
}
