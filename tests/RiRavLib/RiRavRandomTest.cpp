/*
 * Checks the text built from a RiRavErrorInfo when RiRavRandom::Init() fails: a fixed head line,
 * then one tagged entry per line. Errors come before warnings even when added later, and there is
 * no trailing newline.
 */
#include "RiRavLib/RiRavRandom.h"

#include <gtest/gtest.h>

TEST(RiRavRandomInitFailureText, HeadLineThenOneEntryPerLine)
{
    RiRavErrorInfo one;
    one.AddError("RiRavRandom::Init() - CryptAcquireContext() failed");
    EXPECT_EQ(RiRavRandomInitFailureText(one),
              "RiRavRandom::Init() failed with the following error info:\n"
              "[Error] RiRavRandom::Init() - CryptAcquireContext() failed");

    RiRavErrorInfo several;
    several.AddWarning("W");
    several.AddError("E");
    EXPECT_EQ(RiRavRandomInitFailureText(several),
              "RiRavRandom::Init() failed with the following error info:\n[Error] E\n[Warning] W");
}
