// The translator as systems without vectored handlers get it: the
// last-chance exception filter, in a process of its own.
#include "FaultCases.h"

class StructuredExceptionFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallStructuredExceptionFilter(); }
};

TEST_F(StructuredExceptionFilter, FaultArrivesAsItsClassAfterUnwindingEveryFrame)
{
    ExpectFaultsArriveAsTheirClassAfterUnwindingEveryFrame();
}

TEST_F(StructuredExceptionFilter, CatchByClassInTheFaultingFunction)
{
    ExpectCatchByClassInTheFaultingFunction();
}
