/*
 * Tests the package record parser, whose stream is a run of records made of one type byte, a
 * 4-byte big-endian length and a body, passed to ProcessOutBytes in pieces of any size. A
 * recording output logs each open, write and close the parser asks for. Feed runs one fresh parser
 * over a list of cut offsets, keeps the InstallError text and then calls CloseOpenFile, so each
 * case in the table is checked for one expected log and error under every chunking AllChunkings
 * yields. Further tests fix the platform mask table, the moment bad headers fail, the names
 * IsNameInsideTarget refuses, also under a double-byte code page, and what Reset discards.
 */
#include "package/PackageRecordParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/HostCodePage.h"

namespace {

using Bytes = std::string;

const char* const kTarget = "C:\\Target";
const char* const kUninstaller = "C:\\Target\\uninst.exe";
// Platform values handed to the parser; the mask cases below show that a file for 2 is chosen by
// mask bit 0 and a file for 1 by mask bit 1.
constexpr unsigned long kNt = 2;
constexpr unsigned long kWin9x = 1;

// The type keeps only its low 8 bits, and the length goes high byte first: a body of 258 bytes
// gives the header bytes type, 00, 00, 01, 02.
Bytes Record(unsigned type, const Bytes& body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    Bytes r;
    r += static_cast<char>(type);
    r += static_cast<char>(n >> 24);
    r += static_cast<char>(n >> 16);
    r += static_cast<char>(n >> 8);
    r += static_cast<char>(n);
    return r + body;
}
// Type 1 names the file, 101 carries its data, 3 is the platform mask, and 2 sends the group to
// the uninstaller path whatever its body says.
Bytes Name(const Bytes& n) { return Record(1, n); }
Bytes Data(const Bytes& d) { return Record(101, d); }
Bytes Mask(const Bytes& m) { return Record(3, m); }
Bytes ToUninstaller() { return Record(2, "ignored body"); }

// Records what the parser asks of the file system as one line per call;
// consecutive writes are merged so that the log does not depend on how the
// input was split.
class RecordingOutput : public PackageOutput {
public:
    void OpenFile(const std::string& path) override { Add("open " + path); }
    void WriteData(const unsigned char* data, std::size_t count) override {
        const std::string text(reinterpret_cast<const char*>(data), count);
        // rfind at 0 is a prefix test, so a write right after a write extends that line: "ab" then
        // "cd" logs "write abcd" however the bytes were cut, while an open or close between them
        // starts a new line.
        if (!log.empty() && log.back().rfind("write ", 0) == 0)
            log.back() += text;
        else
            Add("write " + text);
    }
    void CloseFile() override { Add("close"); }
    void Add(const std::string& line) { log.push_back(line); }
    std::vector<std::string> log;
};

struct Outcome {
    std::vector<std::string> log;
    std::string error;  // empty when the stream was accepted
};

// Feeds the stream in pieces ending at the given offsets, then closes the
// open file as Run does at the end of the stream.
Outcome Feed(const Bytes& stream, unsigned long platform, const std::vector<std::size_t>& cuts) {
    RecordingOutput out;
    PackageRecordParser parser(out, platform);
    parser.Reset(kTarget, kUninstaller);
    Outcome result;
    try {
        std::size_t pos = 0;
        for (std::size_t cut : cuts) {
            // Cuts must rise and stay within the stream; a repeated cut or a cut at 0 sends an
            // empty piece, which the parser must accept as a no-op.
            parser.ProcessOutBytes(reinterpret_cast<const unsigned char*>(stream.data()) + pos, cut - pos);
            pos = cut;
        }
        // The rest after the last cut, empty when the last cut is the stream's end.
        parser.ProcessOutBytes(reinterpret_cast<const unsigned char*>(stream.data()) + pos, stream.size() - pos);
    } catch (const InstallError& e) {
        result.error = e.what();
    }
    // Runs after success and after an error alike, so a file still open at either end shows its
    // close in the log.
    parser.CloseOpenFile();
    result.log = out.log;
    return result;
}

// Every split of the stream into two pieces and into equal pieces of 1 to 9
// bytes: records and their 4-byte lengths then cross every boundary.
std::vector<std::vector<std::size_t>> AllChunkings(std::size_t size) {
    // The empty cut list feeds the whole stream in one call. Single cuts from 0 to size give every
    // two-piece split, including empty first or last pieces. Then equal steps: size 12 with step 5
    // gives cuts 5 and 10, pieces of 5, 5 and 2, so for size n there are n + 11 lists.
    std::vector<std::vector<std::size_t>> all{{}};
    for (std::size_t cut = 0; cut <= size; ++cut)
        all.push_back({cut});
    for (std::size_t step = 1; step <= 9; ++step) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = step; cut < size; cut += step)
            cuts.push_back(cut);
        all.push_back(cuts);
    }
    return all;
}

// An empty error means the stream must be accepted; log is the exact sequence of lines
// RecordingOutput must hold.
struct StreamCase {
    const char* what;
    Bytes stream;
    unsigned long platform;
    std::vector<std::string> log;
    std::string error;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::vector<StreamCase> StreamCases() {
    const std::string a = std::string("open ") + kTarget + "\\a.txt";
    const std::string b = std::string("open ") + kTarget + "\\b.txt";
    const std::string u = std::string("open ") + kUninstaller;
    // Its length field is 00 00 01 02, so two of the four length bytes are nonzero and a misread
    // byte order would show.
    const Bytes len258 = Repeat('x', 258);
    // The cases fix the grouping rules: name, mask and uninstaller records lead a group that data
    // records end. At the next header the mask and the uninstaller flag go back to their defaults,
    // while the name stays until an empty name record clears it. A skipped file needs no name and
    // its name is not checked. Header bodies of up to 4096 bytes are taken, and data records have
    // no such limit.
    return {
        {"one file", Name("a.txt") + Data("hello"), kNt, {a, "write hello", "close"}, ""},
        {"length bytes are big-endian: 00 00 01 02 is 258",
         Name("a.txt") + Data(len258) + Name("b.txt") + Data("z"), kNt,
         {a, "write " + len258, "close", b, "write z", "close"}, ""},
        {"header message of 4096 bytes accepted",
         Mask("\x01" + Repeat('m', 4095)) + Name("a.txt") + Data("q"), kNt, {a, "write q", "close"}, ""},
        {"header message of 4097 bytes refused",
         Name("a.txt") + Data("q") + Record(3, Repeat('m', 4097)), kNt, {a, "write q", "close"},
         "WriteFilesFromLzmaStream::ProcessOutBytes(): unsupported header message size 4097, maximum: 4096"},
        {"file data of any length is not a header message",
         Name("a.txt") + Data(Repeat('d', 5000)), kNt, {a, "write " + Repeat('d', 5000), "close"}, ""},
        {"unknown header type refused, closing the file before",
         Name("a.txt") + Data("q") + Record(4, "four"), kNt, {a, "write q", "close"},
         "WriteFilesFromLzmaStream::ProcessHeader() - unsupported header message type 4"},
        {"data before any name", Mask("\x03") + Data("q"), kNt, {},
         "WriteFilesFromLzmaStream::ProcessData() - file to write has no name"},
        {"data as the very first record", Data("q"), kNt, {},
         "WriteFilesFromLzmaStream::ProcessData() - file to write has no name"},
        {"an empty name clears the name", Name("a.txt") + Data("1") + Name("") + Data("2"), kNt,
         {a, "write 1", "close"}, "WriteFilesFromLzmaStream::ProcessData() - file to write has no name"},
        {"a later group without a name reuses the name",
         Name("a.txt") + Data("1") + Mask("\x03") + Data("2"), kNt,
         {a, "write 1", "close", a, "write 2", "close"}, ""},
        {"consecutive data records make one file", Name("a.txt") + Data("ab") + Data("") + Data("cd"), kNt,
         {a, "write abcd", "close"}, ""},
        {"data of length 0 creates an empty file", Name("a.txt") + Data("") + Name("b.txt") + Data("r"), kNt,
         {a, "close", b, "write r", "close"}, ""},
        {"empty file at the very end of the stream", Name("a.txt") + Data(""), kNt, {a, "close"}, ""},
        {"uninstaller target ignores the name", Name("a.txt") + ToUninstaller() + Data("u") + Name("b.txt") + Data("b"),
         kNt, {u, "write u", "close", b, "write b", "close"}, ""},
        {"uninstaller target needs no name", ToUninstaller() + Data("u"), kNt, {u, "write u", "close"}, ""},
        {"the uninstaller flag ends with its group", ToUninstaller() + Name("a.txt") + Data("u") + Mask("\x03") + Data("v"),
         kNt, {u, "write u", "close", a, "write v", "close"}, ""},
        {"the mask is reset at the next group", Name("a.txt") + Mask(Bytes(1, '\0')) + Data("skip") + Name("b.txt") + Data("b"),
         kNt, {b, "write b", "close"}, ""},
        {"an empty mask body leaves the mask", Name("a.txt") + Mask(Bytes(1, '\0')) + Mask("") + Data("skip"), kNt, {}, ""},
        {"bytes after the mask byte are ignored", Name("a.txt") + Mask("\x01\xff\x00") + Data("n"), kNt,
         {a, "write n", "close"}, ""},
        {"a skipped file needs no name", Mask(Bytes(1, '\0')) + Data("skip") + Name("a.txt") + Data("n"), kNt,
         {a, "write n", "close"}, ""},
        {"a skipped file is not checked for its name", Name("..\\evil") + Mask(Bytes(1, '\0')) + Data("skip"), kNt, {}, ""},
        {"an unsafe name is harmless for the uninstaller", Name("..\\evil") + ToUninstaller() + Data("u"), kNt,
         {u, "write u", "close"}, ""},
        {"a subfolder name joins under the target", Name("doc\\readme.txt") + Data("r"), kNt,
         {std::string("open ") + kTarget + "\\doc\\readme.txt", "write r", "close"}, ""},
    };
}

TEST(PackageRecordParser, StreamsGiveTheSameResultInEveryChunking) {
    for (const StreamCase& c : StreamCases()) {
        for (const auto& cuts : AllChunkings(c.stream.size())) {
            const Outcome got = Feed(c.stream, c.platform, cuts);
            std::string split;
            for (std::size_t cut : cuts)
                split += std::to_string(cut) + " ";
            // ASSERT ends the test at the first mismatch; the printed cuts let that exact split be
            // replayed through Feed.
            ASSERT_EQ(got.error, c.error) << c.what << "; cuts: " << split;
            ASSERT_EQ(got.log, c.log) << c.what << "; cuts: " << split;
        }
    }
}

TEST(PackageRecordParser, PlatformMaskDecidesPerPlatform) {
    struct MaskCase {
        char mask;
        unsigned long platform;
        bool written;
    } cases[] = {
        {0, kNt, false}, {1, kNt, true},  {2, kNt, false}, {3, kNt, true},
        {0, kWin9x, false}, {1, kWin9x, false}, {2, kWin9x, true}, {3, kWin9x, true},
        {4, kNt, false}, {5, kWin9x, false}, {6, kWin9x, true},
    };
    const std::string a = std::string("open ") + kTarget + "\\a.txt";
    const std::string b = std::string("open ") + kTarget + "\\b.txt";
    for (const MaskCase& c : cases) {
        // The skipped file's data must be discarded without disturbing the
        // record that follows it.
        const Bytes stream = Name("a.txt") + Mask(Bytes(1, c.mask)) + Data("data of a") + Name("b.txt") + Data("b");
        std::vector<std::string> expected;
        if (c.written)
            expected = {a, "write data of a", "close"};
        // File b always follows, so a skipped file that took too few or too many bytes would spoil
        // b's name or data.
        expected.insert(expected.end(), {b, "write b", "close"});
        // No cuts: the whole stream in one call, since chunking is covered by the table test.
        const Outcome got = Feed(stream, c.platform, {});
        EXPECT_EQ(got.error, "") << int(c.mask) << " on " << c.platform;
        EXPECT_EQ(got.log, expected) << int(c.mask) << " on " << c.platform;
    }
}

TEST(PackageRecordParser, UnknownHeaderFailsOnlyWhenItsBodyIsComplete) {
    // The type 4 record has a 10-byte body, so it ends 10 bytes after its length field.
    const Bytes stream = Name("a.txt") + Data("q") + Record(4, "0123456789");
    RecordingOutput out;
    PackageRecordParser parser(out, kNt);
    parser.Reset(kTarget, kUninstaller);
    const auto* p = reinterpret_cast<const unsigned char*>(stream.data());
    // Stops one byte short, so the header's type and length, and all but the last body byte, must
    // be taken without complaint.
    for (std::size_t i = 0; i + 1 < stream.size(); ++i)
        ASSERT_NO_THROW(parser.ProcessOutBytes(p + i, 1)) << "byte " << i;
    EXPECT_EQ(out.log.back(), "write q");  // still open: the group has not ended yet
    try {
        // Only the last body byte completes the unknown record, and the refusal comes here.
        parser.ProcessOutBytes(p + stream.size() - 1, 1);
        FAIL() << "type 4 accepted";
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "WriteFilesFromLzmaStream::ProcessHeader() - unsupported header message type 4");
    }
}

TEST(PackageRecordParser, OversizedHeaderFailsOnItsLastLengthByte) {
    // The body may be huge or absent: the size alone is refused.
    const Bytes stream = Record(1, "").substr(0, 1) + Bytes("\x00\x00\x10\x01", 4);
    RecordingOutput out;
    PackageRecordParser parser(out, kNt);
    parser.Reset(kTarget, kUninstaller);
    try {
        parser.ProcessOutBytes(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
        FAIL() << "size 4097 accepted";
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(),
                     "WriteFilesFromLzmaStream::ProcessOutBytes(): unsupported header message size 4097, maximum: 4096");
    }
}

TEST(PackageRecordParser, NamesLeavingTheTargetAreRefusedBeforeAnyOutput) {
    const Bytes unsafe[] = {
        "C:\\Windows\\evil.dll", "c:evil", "\\\\server\\share\\evil", "\\evil", "/evil",
        "..\\evil", "..", "sub\\..\\..\\evil", "sub/../evil", "sub\\..", ".. \\evil", "...\\evil",
        "a.txt:stream", "\\\\?\\C:\\evil",
    };
    for (const Bytes& name : unsafe) {
        // A valid first file precedes the unsafe one, so the log proves the refusal comes before
        // any OpenFile for the second name.
        const Outcome got = Feed(Name("first.txt") + Data("1") + Name(name) + Data("evil"), kNt, {});
        EXPECT_EQ(got.error, "WriteFilesFromLzmaStream::ProcessData() - file name '" + name +
                                 "' is outside the target directory")
            << name;
        const std::vector<std::string> onlyFirst{std::string("open ") + kTarget + "\\first.txt", "write 1", "close"};
        EXPECT_EQ(got.log, onlyFirst) << name;
    }
}

TEST(PackageRecordParser, NameWithNulIsRefusedAndShownInFull) {
    // CreateFileA would stop at the NUL and write "safe" instead.
    const Bytes name("safe\0\\..\\..\\evil", 16);
    const Outcome got = Feed(Name(name) + Data("evil"), kNt, {});
    // The error text shows the NUL as '?' and the rest of the name after it.
    EXPECT_EQ(got.error, "WriteFilesFromLzmaStream::ProcessData() - file name 'safe?\\..\\..\\evil' is outside the target directory");
    EXPECT_TRUE(got.log.empty());
}

TEST(PackageRecordParser, OrdinaryNamesAreInsideTheTarget) {
    // Dots mixed with other characters and single-dot components do not climb, so all of these
    // stay inside.
    for (const char* name : {"a.txt", "doc\\readme.txt", "doc/readme.txt", "..a", "a..b", "a..", ".hidden",
                             "sub\\.\\a.txt", "x\\...a"}) {
        EXPECT_TRUE(PackageRecordParser::IsNameInsideTarget(name)) << name;
    }
}

TEST(PackageRecordParser, DoubleByteNamesAreSplitAsTheSystemReadsThem) {
    // Sets the host ANSI code page to the double-byte 932 for this scope, so the name check splits
    // names by characters and not by bytes.
    ScopedHostAnsiCodePage codePage(932);
    // "\x95\x5C" is one character whose second byte is 0x5C: "表..", a
    // folder name, not "\x95" followed by "..".
    EXPECT_TRUE(PackageRecordParser::IsNameInsideTarget("\x95\x5C..\\a.txt"));
    EXPECT_TRUE(PackageRecordParser::IsNameInsideTarget("doc\\\x83\x5C.txt"));
    // A real separator after the double-byte character, then two parent components, climbs out of
    // the target.
    EXPECT_FALSE(PackageRecordParser::IsNameInsideTarget("\x95\x5C\\..\\..\\evil"));
    // The same climb with forward slashes after a character whose trail byte is 0x5C.
    EXPECT_FALSE(PackageRecordParser::IsNameInsideTarget("\x83\x5C/../../evil"));
}

TEST(PackageRecordParser, ResetStartsAFreshStream) {
    RecordingOutput out;
    PackageRecordParser parser(out, kNt);
    parser.Reset(kTarget, kUninstaller);
    // Leave the first stream in the middle of a length and of a group.
    const Bytes first = Name("a.txt") + Mask(Bytes(1, '\0')) + Bytes("\x65\x00\x00", 3);
    parser.ProcessOutBytes(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    parser.Reset("D:\\Other", "D:\\Other\\uninst.exe");
    // A name surviving the reset would give a file in the new target, and a surviving mask 0 would
    // skip this data with no error. A surviving partial length would misread the bytes, so the
    // no-name error shows all three were dropped.
    const Bytes second = Data("x");
    try {
        parser.ProcessOutBytes(reinterpret_cast<const unsigned char*>(second.data()), second.size());
        FAIL() << "the old name survived the reset";
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "WriteFilesFromLzmaStream::ProcessData() - file to write has no name");
    }
}

}  // namespace
