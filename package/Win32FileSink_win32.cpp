#include "package/Win32FileSink.h"

namespace {

// The texts and error type of CryptoPP::FileSink's exceptions, without its
// header (which brings in the C++ streams this sink is here to avoid).
void ThrowFileSinkError(const std::string& message) {
    throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, message);
}

}  // namespace

Win32FileSink::Win32FileSink(const std::string& path)
    // Shared as the C runtime's fopen shares a file it writes: readers and
    // writers elsewhere are not locked out.
    : m_file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (m_file == INVALID_HANDLE_VALUE)
        ThrowFileSinkError("FileSink: error opening file for writing: " + path);
}

Win32FileSink::~Win32FileSink() {
    Close();
}

size_t Win32FileSink::Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool) {
    // The filters pass empty pieces and repeated message ends along; only
    // bytes need the file.
    if (m_file == INVALID_HANDLE_VALUE) {
        if (length == 0)
            return 0;
        ThrowFileSinkError("FileSink: error writing file");
    }
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(m_file, inString, static_cast<DWORD>(length), &written, nullptr) || written == 0)
            ThrowFileSinkError("FileSink: error writing file");
        inString += written;
        length -= written;
    }
    // A write the system defers can still fail when the file is closed.
    if (messageEnd && !Close())
        ThrowFileSinkError("FileSink: error writing file");
    return 0;
}

bool Win32FileSink::Close() {
    if (m_file == INVALID_HANDLE_VALUE)
        return true;
    const bool closed = CloseHandle(m_file) != FALSE;
    m_file = INVALID_HANDLE_VALUE;
    return closed;
}
