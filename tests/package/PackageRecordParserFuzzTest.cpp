// Randomized robustness of the package record parser, built with the
// sanitizers: damaged and hostile streams, fed in random splits, must end in
// an InstallError or a clean end, never in a crash, a write outside the
// target directory, or a result that depends on how the bytes were split.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "RiRavLib/Exceptions.h"
#include "package/PackageRecordParser.h"

namespace {

const std::string kTarget = "C:\\Target";
const std::string kUninstaller = "C:\\Target\\uninst.exe";

// Everything the parser asked of the file system, as one log.
class RecordingOutput : public PackageOutput {
public:
    void OpenFile(const std::string& path) override
    {
        EXPECT_FALSE(open_) << "a file was opened while another was open";
        open_ = true;
        paths.push_back(path);
        log += "open " + path + "\n";
    }
    void WriteData(const unsigned char* data, std::size_t count) override
    {
        EXPECT_TRUE(open_) << "data written with no file open";
        log.append(reinterpret_cast<const char*>(data), count);
    }
    void CloseFile() override
    {
        open_ = false;
        log += "\nclose\n";
    }

    std::vector<std::string> paths;
    std::string log;

private:
    bool open_ = false;
};

void AppendRecord(std::vector<unsigned char>& stream, std::uint8_t type, const std::string& body)
{
    stream.push_back(type);
    const std::uint32_t n = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(n >> shift));
    stream.insert(stream.end(), body.begin(), body.end());
}

std::string RandomName(std::mt19937& rng)
{
    static const char* const pieces[] = {"a.txt", "Vantrel.exe", "..", "sub\\b.dat", "C:", "\\\\host\\share",
                                         "\\root", "x/../y", ". ", "..\\..\\evil", "", "name:stream"};
    std::string name = pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
    if (rng() % 3 == 0)
        name += std::string("\\") + pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
    return name;
}

// A stream of plausible records, then damaged in a few random places.
std::vector<unsigned char> RandomStream(std::mt19937& rng)
{
    std::vector<unsigned char> stream;
    const int records = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < records; ++i) {
        switch (rng() % 6) {
        case 0:
        case 1:
            AppendRecord(stream, PackageRecordParser::FileName, RandomName(rng));
            break;
        case 2:
            AppendRecord(stream, PackageRecordParser::PlatformMask, std::string(1, static_cast<char>(rng() % 4)));
            break;
        case 3:
            AppendRecord(stream, PackageRecordParser::UninstallerTarget, "");
            break;
        default:
            AppendRecord(stream, PackageRecordParser::FileData, std::string(rng() % 300, static_cast<char>(rng())));
            break;
        }
    }
    const int damages = static_cast<int>(rng() % 4);
    for (int i = 0; i < damages && !stream.empty(); ++i)
        stream[rng() % stream.size()] = static_cast<unsigned char>(rng());
    if (rng() % 4 == 0 && !stream.empty())
        stream.resize(rng() % stream.size());
    return stream;
}

struct Outcome {
    std::string log;
    std::string error;  // empty when the stream was taken whole
    std::vector<std::string> paths;
};

Outcome Feed(const std::vector<unsigned char>& stream, unsigned long platform, std::mt19937& splitter)
{
    RecordingOutput output;
    PackageRecordParser parser(output, platform);
    parser.Reset(kTarget, kUninstaller);
    Outcome outcome;
    try {
        std::size_t at = 0;
        while (at < stream.size()) {
            const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + splitter() % 64);
            parser.ProcessOutBytes(stream.data() + at, n);
            at += n;
        }
        parser.CloseOpenFile();
    } catch (const InstallError& e) {
        outcome.error = e.what();
        parser.CloseOpenFile();
    }
    outcome.log = output.log;
    outcome.paths = output.paths;
    return outcome;
}

// Windows drops trailing dots and blanks of a component, so any component
// made only of dots and blanks with two dots or more climbs to the parent.
bool HasParentComponent(const std::string& path)
{
    std::size_t dots = 0;
    bool onlyDotsAndBlanks = true;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (onlyDotsAndBlanks && dots >= 2)
                return true;
            dots = 0;
            onlyDotsAndBlanks = true;
        } else if (path[i] == '.') {
            ++dots;
        } else if (path[i] != ' ') {
            onlyDotsAndBlanks = false;
        }
    }
    return false;
}

TEST(PackageRecordParserFuzz, DamagedStreamsFailCleanlyStayInsideTheTargetAndIgnoreTheSplit)
{
    std::mt19937 rng(20261212);
    for (int round = 0; round < 4000; ++round) {
        const std::vector<unsigned char> stream = RandomStream(rng);
        const unsigned long platform = rng() % 2 ? PackageRecordParser::PlatformWin32Nt : 1;
        std::mt19937 firstSplit(rng()), secondSplit(rng());
        const Outcome first = Feed(stream, platform, firstSplit);
        const Outcome second = Feed(stream, platform, secondSplit);

        ASSERT_EQ(first.log, second.log) << "round " << round;
        ASSERT_EQ(first.error, second.error) << "round " << round;
        for (const std::string& path : first.paths) {
            const bool inTarget = path.compare(0, kTarget.size() + 1, kTarget + "\\") == 0;
            ASSERT_TRUE(path == kUninstaller || inTarget) << path;
            ASSERT_FALSE(HasParentComponent(path.substr(kTarget.size()))) << path;
            ASSERT_EQ(std::string::npos, path.find(':', 2)) << path;
        }
    }
}

} // namespace
