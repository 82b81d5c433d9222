/*
 * Tests the message box layer. A scoped handler stands in for the real box and the previous
 * handler returns when it leaves scope. MessageBoxLogLines turns a box into log lines, and
 * MessageBoxAnswerLine gives an answer line for questions only. ShowMessageBox writes the box to
 * the run log before calling the handler, and writes the answer after the handler returns. The
 * last test opens a real log file in a temporary directory and reads it from inside the handler.
 */
#include "RiRavLib/MessageBox.h"

#include "RiRavLib/RunLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

TEST(MessageBoxHandler, ScopedHandlerRestoresThePreviousOne)
{
    // The outer handler answers 6 and the inner one answers 7; leaving the inner block must bring
    // 6 back.
    ScopedMessageBoxHandler outer([](const std::string&, const std::string&, unsigned int) { return 6; });
    {
        ScopedMessageBoxHandler inner([](const std::string&, const std::string&, unsigned int) { return 7; });
        EXPECT_EQ(ShowMessageBox("q", "c", MessageBoxStyle::YesNo), 7);
    }
    EXPECT_EQ(ShowMessageBox("q", "c", MessageBoxStyle::YesNo), 6);
}

TEST(MessageBoxLogLines, OneLineOfTheLogPerLineOfTheBox)
{
    const struct {
        const char* what;
        std::string text, caption;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line ended by a line feed", "Corvane Vantrel 4.10 installation completed.\n", "Installation Completed",
         {"Message box \"Installation Completed\": Corvane Vantrel 4.10 installation completed."}},
        {"several lines", "The minimum requirement is Windows NT 4.0.\nDoes your system meet it?",
         "Unsupported OS Version Detected",
         {"Message box \"Unsupported OS Version Detected\": The minimum requirement is Windows NT 4.0.",
          "  Does your system meet it?"}},
        {"CR LF and an empty line", "first\r\n\r\nthird", "C", {"Message box \"C\": first", "  ", "  third"}},
        {"ANSI text becomes UTF-8", "C:\\Caf\xE9", "Caf\xE9", {"Message box \"Caf\xC3\xA9\": C:\\Caf\xC3\xA9"}},
        {"no text", "", "C", {"Message box \"C\": "}},
    };
    // The first line carries the caption and text, and each further line gets a two-space indent.
    // A final line feed adds no empty line, CR LF counts as one break, and empty text still gives
    // the first line.
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxLogLines(c.text, c.caption), c.lines) << c.what;
}

TEST(MessageBoxAnswerLine, OnlyForQuestions)
{
    EXPECT_EQ(MessageBoxAnswerLine(MessageBoxStyle::YesNo | MessageBoxStyle::IconWarning, MessageBoxAnswerYes),
              "Answer: Yes");
    EXPECT_EQ(MessageBoxAnswerLine(MessageBoxStyle::YesNo | MessageBoxStyle::DefaultButton2, MessageBoxAnswerNo),
              "Answer: No");
    // An answer of 0 means the box could not be shown, and a question still gets a line for it.
    EXPECT_EQ(MessageBoxAnswerLine(MessageBoxStyle::YesNo, 0), "Answer: none (the box could not be shown)");
    // A box without YesNo asks nothing, so it gets no answer line.
    EXPECT_EQ(MessageBoxAnswerLine(MessageBoxStyle::IconError | MessageBoxStyle::Ok, 1), "");
}

// The log gets the box before it is shown, and the answer once it is given.
TEST(ShowMessageBox, WritesTheBoxIntoTheLogBeforeItIsAnswered)
{
    char dir[] = "/tmp/vantrelboxXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/run.log";
    auto contents = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    OpenRunLog(std::wstring(path.begin(), path.end()));
    std::vector<std::string> seenWhileShown;
    {
        ScopedMessageBoxHandler handler([&](const std::string&, const std::string&, unsigned int) {
            // Reads the log while the box is up; the first three bytes of the file are left out of
            // every comparison.
            seenWhileShown.push_back(contents().substr(3));
            return MessageBoxAnswerNo;
        });
        EXPECT_EQ(ShowMessageBox("Remove it?", "Question", MessageBoxStyle::YesNo), MessageBoxAnswerNo);
        // An error box is no question: the handler's answer is returned, but no answer line
        // follows the box in the log.
        EXPECT_EQ(ShowMessageBox("It failed.", "Failure", MessageBoxStyle::IconError), MessageBoxAnswerNo);
    }
    // Ending the log appends the exit-code line after the last box.
    EndRunLog(13);
    EXPECT_EQ(seenWhileShown, (std::vector<std::string>{
                                  "Message box \"Question\": Remove it?\r\n",
                                  "Message box \"Question\": Remove it?\r\nAnswer: No\r\n"
                                  "Message box \"Failure\": It failed.\r\n"}));
    EXPECT_EQ(contents().substr(3), "Message box \"Question\": Remove it?\r\n"
                                    "Answer: No\r\n"
                                    "Message box \"Failure\": It failed.\r\n"
                                    "==== Exit code 13\r\n");
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
