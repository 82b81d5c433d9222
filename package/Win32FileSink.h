// The end of the uninstaller's inflation: a Crypto++ sink that writes what
// reaches it into one file with plain Win32 file calls. Crypto++'s own
// FileSink goes through std::ofstream, which drags the C++ library's whole
// stream and locale machinery into the installer for one file write.
//
// It behaves as that FileSink opened with "OutputBinaryMode": the file is
// created or truncated when the sink is made, written in order, and closed
// at the end of the message (or when the sink goes away). Failures throw
// Crypto++ I/O exceptions with FileSink's own texts, so callers and their
// users see the same messages.
#pragma once

#include <windows.h>

#include <cryptopp/simple.h>

#include <string>

class Win32FileSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    // "FileSink: error opening file for writing: " + path when the file
    // cannot be created.
    explicit Win32FileSink(const std::string& path);
    ~Win32FileSink() override;

    Win32FileSink(const Win32FileSink&) = delete;
    Win32FileSink& operator=(const Win32FileSink&) = delete;

    // Writes the bytes; "FileSink: error writing file" when the file takes
    // fewer of them. The end of the message closes the file.
    size_t Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking) override;

private:
    bool Close();

    HANDLE m_file;
};
