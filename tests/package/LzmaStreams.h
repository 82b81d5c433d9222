// Package streams for the decoder's tests: LZMA-alone streams as the
// package builder writes them, content to put in them, and a reader's
// results.
#pragma once

#include <lzma.h>

#include <gtest/gtest.h>

#include "RiRavLib/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lzma_streams {

using Bytes = std::vector<unsigned char>;

inline void SetDeclaredSize(Bytes& packed, std::uint64_t size) {
    for (int i = 0; i < 8; ++i)
        packed[5 + i] = static_cast<unsigned char>(size >> (8 * i));
}

// An LZMA-alone stream as the package builder writes it: the size stated in
// the header, an end marker behind the data (never read).
inline Bytes Pack(const std::string& content, std::uint32_t dictSize = 1u << 16) {
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 1));
    options.dict_size = dictSize;
    lzma_stream strm = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&strm, &options), LZMA_OK);
    Bytes packed(content.size() + content.size() / 2 + 1024);
    strm.next_in = reinterpret_cast<const std::uint8_t*>(content.data());
    strm.avail_in = content.size();
    strm.next_out = packed.data();
    strm.avail_out = packed.size();
    EXPECT_EQ(lzma_code(&strm, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(packed.size() - strm.avail_out);
    lzma_end(&strm);
    SetDeclaredSize(packed, content.size());
    return packed;
}

inline std::string Content() {
    std::string content;
    for (int i = 0; content.size() < 300000; ++i)
        content += "line " + std::to_string(i * 7919 % 1000) + " of the package\n";
    return content;
}

// What a reader (the decoder, or anything with its Next) gave: the chunks'
// sizes, their bytes, and the text of the failure that ended it, if any.
struct Read {
    std::vector<std::size_t> chunks;
    std::string bytes;
    std::string failure;
};

template <typename Reader>
void Drain(Reader& reader, Read& read) {
    try {
        const unsigned char* chunk = nullptr;
        std::size_t count = 0;
        while (reader.Next(chunk, count)) {
            read.chunks.push_back(count);
            read.bytes.append(reinterpret_cast<const char*>(chunk), count);
        }
    } catch (const InstallError& e) {
        read.failure = e.what();
    }
}

}  // namespace lzma_streams
