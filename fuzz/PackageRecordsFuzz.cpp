// The record layer of the package stream over arbitrary decompressed bytes,
// cut into arbitrary chunks. The first byte chooses the platform and seeds
// the chunking; the stream fed in whole and fed in chunks must give the same
// files, the same contents and the same failure.
#include "package/PackageRecordParser.h"
#include "RiRavLib/Exceptions.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kTarget = "C:\\Program Files\\Vantrel";
const std::string kUninstaller = "C:\\Program Files\\Vantrel\\uninst.exe";

// Records what the parser asks of the file system, and that it asks in order.
class Recorder : public PackageOutput {
public:
    std::vector<std::string> events;
    bool open = false;

    void OpenFile(const std::string& path) override
    {
        FUZZ_CHECK(!open);
        FUZZ_CHECK(path == kUninstaller || path.compare(0, kTarget.size() + 1, kTarget + "\\") == 0);
        if (path != kUninstaller)
            FUZZ_CHECK(PackageRecordParser::IsNameInsideTarget(path.substr(kTarget.size() + 1)));
        open = true;
        events.push_back("open " + path);
        contents.clear();
    }
    void WriteData(const unsigned char* data, std::size_t count) override
    {
        FUZZ_CHECK(open && count > 0);
        contents.append(reinterpret_cast<const char*>(data), count);
    }
    void CloseFile() override
    {
        FUZZ_CHECK(open);
        open = false;
        events.push_back("close " + contents);
    }

private:
    std::string contents;
};

struct Outcome {
    std::vector<std::string> events;
    std::string error;
};

Outcome Feed(unsigned long platform, const unsigned char* data, std::size_t size, std::uint32_t seed)
{
    Recorder recorder;
    PackageRecordParser parser(recorder, platform);
    parser.Reset(kTarget, kUninstaller);
    Outcome outcome;
    try {
        std::size_t pos = 0;
        while (pos < size) {
            std::size_t chunk = size - pos;
            if (seed != 0) {
                seed = seed * 1103515245u + 12345u;
                chunk = std::min<std::size_t>(chunk, (seed >> 16) % 9);  // empty chunks too
            }
            parser.ProcessOutBytes(data + pos, chunk);
            pos += chunk;
        }
        parser.CloseOpenFile();
    } catch (const InstallError& e) {
        outcome.error = e.what();
        parser.CloseOpenFile();
    }
    FUZZ_CHECK(!recorder.open && !parser.FileIsOpen());
    outcome.events = recorder.events;
    // An unfinished file is closed with what it got; the close carries it.
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned long platform = (data[0] & 1) ? PackageRecordParser::PlatformWin32Nt : 1;
    const std::uint32_t seed = data[0] | 0x100u;
    const Outcome whole = Feed(platform, data + 1, size - 1, 0);
    const Outcome chunked = Feed(platform, data + 1, size - 1, seed);
    FUZZ_CHECK(whole.error == chunked.error);
    FUZZ_CHECK(whole.events == chunked.events);
    return 0;
}
