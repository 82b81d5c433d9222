// The decoding of registry string data as the system hands it out: any
// bytes, well formed or not.
#include "RiRavLib/RegistryData.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool terminated = bytes.empty() || bytes.back() == '\0';

    std::vector<std::string> texts{"stale"};
    const bool multi = ParseMultiStringData(bytes, texts);
    FUZZ_CHECK(multi == terminated);
    if (!multi) {
        FUZZ_CHECK(texts.empty());
    } else {
        // The texts are the data cut at its zero bytes: joined again, with
        // the list terminator when there was one, they are the data.
        std::string joined;
        for (const std::string& t : texts) {
            FUZZ_CHECK(t.find('\0') == std::string::npos);
            joined += t;
            joined += '\0';
        }
        if (bytes.size() >= 2 && bytes[bytes.size() - 2] == '\0')
            joined += '\0';
        if (bytes.size() > 1)
            FUZZ_CHECK(joined == bytes);
        else
            FUZZ_CHECK(texts.empty());
        // Written back and read again, a list that is not empty is the same.
        if (!texts.empty()) {
            std::vector<std::string> again;
            FUZZ_CHECK(ParseMultiStringData(MultiStringData(texts), again));
            FUZZ_CHECK(again == texts);
        }
    }

    std::string text = "stale";
    const bool single = ParseStringData(bytes, text);
    FUZZ_CHECK(single == terminated);
    FUZZ_CHECK(text == (single ? std::string(bytes.c_str()) : std::string()));
    if (single && !bytes.empty()) {
        std::string again;
        FUZZ_CHECK(ParseStringData(StringData(text), again) && again == text);
    }
    return 0;
}
