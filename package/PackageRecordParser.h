// The record layer of the package stream: the decompressed bytes are typed
// records (type byte, big-endian 32-bit length, body) that name files and
// carry their contents. The parser is fed the bytes in any split, keeps the
// per-file attributes of a group, decides which files are written on this
// platform and where, and hands the file contents to a PackageOutput. It has
// no file I/O of its own, so the rules can be tested without a file system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// What the parser needs of the file system. Calls come in the order
// OpenFile, WriteData..., CloseFile for each file that is written; a file
// skipped by its platform mask gets no call at all.
class PackageOutput {
public:
    virtual ~PackageOutput() = default;
    // First data of a file: record it, confirm an overwrite, announce it and
    // create it. Throws when the file cannot be created.
    virtual void OpenFile(const std::string& path) = 0;
    virtual void WriteData(const unsigned char* data, std::size_t count) = 0;
    virtual void CloseFile() = 0;
};

class PackageRecordParser {
public:
    enum RecordType : std::uint8_t {
        FileName = 1,
        UninstallerTarget = 2,
        PlatformMask = 3,
        FileData = 101,  // 'e'
    };
    enum State { ReadType, ReadLength, ReadHeaderBody, ReadFileData };
    enum OutputState { NoFile, HeaderSeen, FileOpen };

    static constexpr std::uint32_t MaxHeaderSize = 4096;
    // The platform id GetVersionExA reports for the Windows NT family.
    static constexpr unsigned long PlatformWin32Nt = 2;
    static constexpr std::uint8_t MaskNt = 1;
    static constexpr std::uint8_t MaskOther = 2;

    PackageRecordParser(PackageOutput& output, unsigned long platformId);

    // Starts a new stream: files are written into targetDir, the group marked
    // as uninstaller target to uninstallerPath.
    void Reset(const std::string& targetDir, const std::string& uninstallerPath);

    void ProcessOutBytes(const unsigned char* bytes, std::size_t count);
    void ProcessHeader(std::uint8_t type, const unsigned char* body, std::size_t length);
    void ProcessData(const unsigned char* bytes, std::size_t count);

    // Closes the file being written, if any; the stream's end or its failure.
    void CloseOpenFile();

    bool FileIsOpen() const { return m_fileOpen; }
    State ParserState() const { return m_state; }

    // False for a name that would leave the target directory once joined to
    // it: rooted, UNC or drive names, any ".." component (Windows also drops
    // trailing dots and blanks, so ".. " counts), a colon (drive or stream)
    // and an embedded NUL, which CreateFileA would cut the name at.
    static bool IsNameInsideTarget(const std::string& name);

private:
    PackageOutput& m_output;
    unsigned long m_platformId;

    State m_state = ReadType;
    std::uint8_t m_type = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_countdown = 0;
    std::array<unsigned char, MaxHeaderSize> m_header{};
    std::size_t m_headerFill = 0;

    OutputState m_outputState = NoFile;
    bool m_fileOpen = false;
    std::string m_targetDir;
    std::string m_uninstallerPath;
    std::string m_name;
    std::string m_targetPath;
    bool m_uninstallerTarget = false;
    std::uint8_t m_platformMask = MaskNt | MaskOther;
};
