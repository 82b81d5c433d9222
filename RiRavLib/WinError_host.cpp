#include "RiRavLib/WinError.h"

// The host has no system message table: the built-in texts are all there is.
std::string WinErrorMessage(unsigned long code)
{
    return BuiltinErrorText(code);
}
