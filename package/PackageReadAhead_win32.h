// Decodes the package on a thread of its own, one chunk ahead of the
// writer: while the installer writes a chunk to its files, the next one is
// being decoded. The writer's side sees the decoder's own interface and
// order: every chunk, then the end or the decoder's failure, rethrown on the
// writer's thread after the chunks that came before it.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>

#include <windows.h>

class LzmaPackageDecoder;

class PackageReadAhead {
public:
    // Starts decoding at once; the decoder must outlive this object and is
    // used by nothing else meanwhile. Throws InstallError when the thread
    // cannot be started.
    explicit PackageReadAhead(LzmaPackageDecoder& decoder);
    // Stops the decoding thread (after the chunk it is decoding) and waits
    // for it.
    ~PackageReadAhead();
    PackageReadAhead(const PackageReadAhead&) = delete;
    PackageReadAhead& operator=(const PackageReadAhead&) = delete;

    // As LzmaPackageDecoder::Next: the chunk stays valid until the next call.
    bool Next(const unsigned char*& chunk, std::size_t& count);

private:
    struct Slot {
        std::unique_ptr<unsigned char[]> data;
        std::size_t count = 0;
        bool more = false;
        std::exception_ptr failure;
    };
    static unsigned __stdcall Decode(void* self);
    void DecodeAll();

    LzmaPackageDecoder& m_decoder;
    // Two chunks: the one the writer holds and the one being decoded. A
    // slot is free (m_free) or filled (m_filled); each side takes them in
    // turn, so no slot is touched by both threads at once.
    Slot m_slots[2];
    HANDLE m_free = nullptr;
    HANDLE m_filled = nullptr;
    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    unsigned m_taken = 0;
    bool m_holding = false;
    bool m_finished = false;
};
