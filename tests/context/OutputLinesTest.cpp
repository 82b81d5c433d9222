/*
 * Feeds process output to OutputLines and checks two things. Add returns each completed line
 * without its LF or CR LF end, and TakeRest hands over an unterminated tail exactly once.
 */
#include "context/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same output arrives in pieces cut anywhere, a CR LF pair included:
// the lines come out the same, each once, in order.
TEST(OutputLines, AreTheSameHoweverTheBytesArrive)
{
    const std::string output = "Vantrel.exe: \"C:\\V\\Vantrel.exe\" -install\r\n\r\nsecond\nlast without end";
    const std::vector<std::string> expected = {"Vantrel.exe: \"C:\\V\\Vantrel.exe\" -install", "", "second"};
    // The first line is 40 characters, so its CR LF sits at 40 and 41 and the empty line's CR LF
    // at 42 and 43. Pieces of 43 cut between that second CR and LF, and pieces of 1, 2 and 7 cut
    // through the text at other points.
    for (size_t pieceSize : {output.size(), size_t(1), size_t(2), size_t(7), size_t(43)}) {
        OutputLines lines;
        std::vector<std::string> got;
        for (size_t at = 0; at < output.size(); at += pieceSize) {
            for (std::string& line : lines.Add(output.data() + at, std::min(pieceSize, output.size() - at)))
                got.push_back(line);
        }
        EXPECT_EQ(got, expected) << pieceSize;
        std::string rest;
        EXPECT_TRUE(lines.TakeRest(rest)) << pieceSize;
        EXPECT_EQ(rest, "last without end") << pieceSize;
        EXPECT_FALSE(lines.TakeRest(rest)) << "the rest is taken once";
    }
}

TEST(OutputLines, ACarriageReturnInsideALineStays)
{
    OutputLines lines;
    // A CR without a following LF stays inside the line. Only the LF ends it, so nothing remains
    // for TakeRest.
    const std::string output = "50%\r100%\n";
    EXPECT_EQ(lines.Add(output.data(), output.size()), std::vector<std::string>{"50%\r100%"});
    std::string rest;
    EXPECT_FALSE(lines.TakeRest(rest));
}

}  // namespace
