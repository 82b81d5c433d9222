// The integrity scanner over a byte source in memory. The first two bytes
// give a number of zero bytes put in front of the rest (so that markers land
// on and across the 16 KiB block boundaries), the third byte may make one
// call of the source fail. Whatever the bytes, the scan either finds a slot
// that really follows a marker and a 0xFF, or reports none; stamping a file
// makes its check pass; and a failing source gives ConsistencyErr.
#include "package/ConsistencyFileScanner.h"
#include "RiRavLib/Exceptions.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class MemorySource : public ConsistencyByteSource {
public:
    std::vector<unsigned char> bytes;
    unsigned failAt = 0;  // the number of the call that fails; 0: none
    unsigned calls = 0;

    bool SeekTo(std::uint32_t offset) override
    {
        if (Fails())
            return false;
        m_position = offset;
        return true;
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        bytesRead = 0;
        if (Fails())
            return false;
        if (m_position < bytes.size())
            bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes.size() - m_position));
        std::memcpy(buffer, bytes.data() + m_position, bytesRead);
        m_position += bytesRead;
        return true;
    }
    bool Write(const void* data, std::uint32_t size) override
    {
        if (Fails())
            return false;
        if (bytes.size() < m_position + size)
            bytes.resize(m_position + size);
        std::memcpy(bytes.data() + m_position, data, size);
        m_position += size;
        return true;
    }
    bool Size(std::uint32_t& size) override
    {
        if (Fails())
            return false;
        size = static_cast<std::uint32_t>(bytes.size());
        return true;
    }
    unsigned long LastError() const override { return 5; }

private:
    bool Fails() { return ++calls == failAt; }
    std::size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t padding = data[0] | (data[1] & 0x7F) << 8;
    const unsigned failAt = data[2] < 32 ? data[2] : 0;
    MemorySource source;
    source.bytes.assign(padding, 0);
    source.bytes.insert(source.bytes.end(), data + 3, data + size);
    const std::vector<unsigned char> original = source.bytes;

    // A failing source: an exception and nothing else.
    if (failAt != 0) {
        source.failAt = failAt;
        ConsistencyFileScanner scanner(source);
        try {
            scanner.Stamp();
        } catch (const ConsistencyErr&) {
        }
        return 0;
    }

    ConsistencyFileScanner scanner(source);
    const bool found = scanner.Scan();
    FUZZ_CHECK(source.bytes == original);
    if (found) {
        const std::uint32_t slot = scanner.DigestOffset();
        FUZZ_CHECK(slot >= 1 + kConsistencyMarkerSize);
        FUZZ_CHECK(slot + kConsistencySlotSize <= original.size());
        FUZZ_CHECK(original[slot - 1] == kConsistencyDigestFlag);
        FUZZ_CHECK(std::memcmp(&original[slot - 1 - kConsistencyMarkerSize], ConsistencyMarker(),
                               kConsistencyMarkerSize) == 0);
        FUZZ_CHECK(std::memcmp(&original[slot], scanner.StoredDigest(), kConsistencyDigestSize) == 0);
    }

    // What the stamping tool promises: a file it stamped passes the check.
    bool stamped = true;
    try {
        ConsistencyFileScanner stamper(source);
        stamper.Stamp();
    } catch (const ConsistencyErr&) {
        stamped = false;
    }
    FUZZ_CHECK(stamped || source.bytes == original);
    FUZZ_CHECK(!stamped || found);
    if (stamped) {
        ConsistencyFileScanner checker(source);
        FUZZ_CHECK(checker.Scan());
        FUZZ_CHECK(checker.DigestsMatch());
    }
    return 0;
}
