// The translator as the entry point installs it (a vectored handler here).
#include "FaultCases.h"

class StructuredExceptionTranslator : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallStructuredExceptionTranslator(); }
};

TEST_F(StructuredExceptionTranslator, FaultArrivesAsItsClassAfterUnwindingEveryFrame)
{
    ExpectFaultsArriveAsTheirClassAfterUnwindingEveryFrame();
}

TEST_F(StructuredExceptionTranslator, CatchByClassInTheFaultingFunction)
{
    ExpectCatchByClassInTheFaultingFunction();
}
