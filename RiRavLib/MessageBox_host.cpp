#include <string>

int DefaultMessageBox(const std::string&, const std::string&, unsigned int)
{
    // The host build has no boxes; 0 is no button, so no question is ever
    // taken for a Yes.
    return 0;
}
