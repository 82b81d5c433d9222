// The same checks against the Windows runtime's allocator.
#include "NewHandlerTest.cpp"
