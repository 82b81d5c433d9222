/*
 * Pins the usage text byte for byte, with its blank lines, line breaks and the column alignment of
 * the option lines. Any change to the wording or layout must be made here too.
 */
#include "installer/Usage.h"

#include <gtest/gtest.h>

namespace {

TEST(UsageText, IsTheFixedTextWithTheWebAddress)
{
    EXPECT_EQ(UsageText(),
              "This program will install Corvane Vantrel 4.10\n"
              "on the machine it is being run on.\n"
              "\n"
              "Vantrel is an SSH2 server for Windows NT/2000/XP/2003.\n"
              "See https://www.corvane.example/vantrel for more information.\n"
              "\n"
              "This program must be run by a user with administrator privileges.\n"
              "If run without command line options, installation will be\n"
              "performed in interactive mode. If run with command line options,\n"
              "installation will be performed in unattended mode.\n"
              "\n"
              "Usage (unattended mode only):\n"
              " VantrelInstaller -installDir=directory OR -site=site-name\n"
              "                  [-acceptEULA] [-force] [-noRollback]\n"
              "                  [-settings=settings-file]\n");
}

}  // namespace
