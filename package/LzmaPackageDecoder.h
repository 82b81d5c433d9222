// The compressed side of the package stream: the 13-byte LZMA-alone header
// (properties byte, little-endian dictionary size, little-endian 64-bit
// uncompressed size) and raw LZMA data behind it, decoded in chunks of a
// fixed size until the declared size has been produced. It knows nothing of
// the records inside, so the writer and a test can both drive it, and it
// builds on the host too. The decoder is the LZMA SDK's (cmake/LzmaSdk.cmake).
//
// Every failure throws InstallError with the message the installer shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class LzmaPackageDecoder {
public:
    static constexpr std::size_t HeaderSize = 13;

    // Checks the header and prepares the decoder: throws on a stream shorter
    // than the header, a properties byte of 225 or more, a stream that
    // declares no size (end-marker mode) and a dictionary that cannot be
    // allocated.
    // The bytes are read in place and must outlive the decoder.
    LzmaPackageDecoder(const unsigned char* data, std::size_t size, std::size_t chunkSize);
    ~LzmaPackageDecoder();
    LzmaPackageDecoder(const LzmaPackageDecoder&) = delete;
    LzmaPackageDecoder& operator=(const LzmaPackageDecoder&) = delete;

    // Decodes the next chunk of at most chunkSize bytes. False once the
    // declared size has been produced; throws when the data is corrupt, is
    // cut short or ends with an end marker before the declared size. A chunk
    // may be empty while the decoder still takes input.
    bool Next(const unsigned char*& chunk, std::size_t& count);
    // The same, into the caller's buffer of at least chunkSize bytes.
    bool NextInto(unsigned char* buffer, std::size_t& count);

    std::size_t ChunkSize() const { return m_chunkSize; }

    std::uint64_t DeclaredSize() const { return m_declared; }
    std::uint64_t Remaining() const { return m_remaining; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<unsigned char[]> m_out;
    std::size_t m_chunkSize;
    std::uint64_t m_declared = 0;
    std::uint64_t m_remaining = 0;
};
