#include "RiRavLib/Console.h"

#include "RiRavLib/RunLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

// Every line goes to standard output as it is, and, while a log is open, to
// the log in UTF-8: ANSI text converted, a relayed line as the console
// (the host's has no code page of its own) shows it.
TEST(ConsoleLine, GoesIntoTheLogWhileOneIsOpen)
{
    char dir[] = "/tmp/vantrelconsoleXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/run.log";

    ::testing::internal::CaptureStdout();
    ConsoleLine("before the log");
    OpenRunLog(std::wstring(path.begin(), path.end()));
    ConsoleLine("Installing C:\\Caf\xE9\\Vantrel.exe");
    RelayedConsoleLine("Vantrel.exe: -install");
    EndRunLog(0);
    ConsoleLine("after the log");
    const std::string out = ::testing::internal::GetCapturedStdout();

    ::testing::internal::CaptureStderr();
    OpenRunLog(std::wstring(path.begin(), path.end()));
    ConsoleErrorLine("licence");
    EndRunLog(140);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "licence\n");

    EXPECT_EQ(out, "before the log\nInstalling C:\\Caf\xE9\\Vantrel.exe\nVantrel.exe: -install\nafter the log\n");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "\xEF\xBB\xBFInstalling C:\\Caf\xC3\xA9\\Vantrel.exe\r\nVantrel.exe: -install\r\n==== Exit code 0\r\n"
              "licence\r\n==== Exit code 140\r\n");
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
