/*
 * Checks ControlPanelCommandLine as plain string work: the quoted path of hostctrl.exe in the
 * given folder, followed by -FirstTime, with a trailing backslash on the folder not doubled and
 * the whole line cut to 260 characters.
 */
#include <gtest/gtest.h>

#include "installer/ControlPanel.h"

#include <string>

namespace {

TEST(ControlPanelCommandLine, QuotedPathAndFirstTime)
{
    EXPECT_EQ("\"C:\\Program Files\\Corvane Vantrel\\hostctrl.exe\" -FirstTime",
              ControlPanelCommandLine("C:\\Program Files\\Corvane Vantrel"));
    EXPECT_EQ("\"C:\\V\\hostctrl.exe\" -FirstTime", ControlPanelCommandLine("C:\\V\\"));
}

// At most 260 characters are used: a long path loses the end of the line.
TEST(ControlPanelCommandLine, CutAt260Characters)
{
    // The fixed part is 26 characters including the opening quote, so 234 d's make a line of
    // exactly 260.
    const std::string fits(260 - std::string("\"\\hostctrl.exe\" -FirstTime").size(), 'd');
    EXPECT_EQ("\"" + fits + "\\hostctrl.exe\" -FirstTime", ControlPanelCommandLine(fits));
    EXPECT_EQ(260u, ControlPanelCommandLine(fits).size());

    const std::string longer = fits + "dd";
    const std::string line = ControlPanelCommandLine(longer);
    EXPECT_EQ(260u, line.size());
    // Two more characters of path push the last two characters, "me", off the end.
    EXPECT_EQ("\"" + longer + "\\hostctrl.exe\" -FirstTi", line);
}

}  // namespace
