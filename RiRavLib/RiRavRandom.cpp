#include "RiRavLib/RiRavRandom.h"

std::string RiRavRandomInitFailureText(const RiRavErrorInfo& info)
{
    std::string text = "RiRavRandom::Init() failed with the following error info:\n";
    // Without memory for the entries the head line still tells what failed.
    RiRavString entries = info.Format("\n");
    if (!entries.af())
        text += entries.c_str();
    return text;
}
