// The package writer: one step of the installation transaction. Run decodes
// the LZMA package resource straight from the installer's memory and writes
// its files into the installation directory; every file it creates is
// remembered, and unless the installation is committed (or -noRollback was
// given) the destructor deletes them again, newest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "package/PackageRecordParser.h"

class WriteFilesFromLzmaStream : private PackageOutput {
public:
    // Decoded bytes are handed to the record parser in chunks of this size.
    static constexpr std::size_t OutputChunkSize = 0x20000;

    WriteFilesFromLzmaStream();
    ~WriteFilesFromLzmaStream() override;
    WriteFilesFromLzmaStream(const WriteFilesFromLzmaStream&) = delete;
    WriteFilesFromLzmaStream& operator=(const WriteFilesFromLzmaStream&) = delete;

    // Writes every file of resource ("BINARY", resourceId) into targetDir.
    // Throws InstallError; the file being written is closed either way.
    void Run(int resourceId, const std::string& targetDir);

    // Decodes a stream held in memory; Run's work once the resource is found.
    void RunFromMemory(const unsigned char* data, std::size_t size, const std::string& targetDir);

    void Commit() { m_committed = true; }

    // Full paths of the files that did not exist before, oldest first.
    const std::vector<std::string>& CreatedFiles() const { return m_createdFiles; }

private:
    void OpenFile(const std::string& path) override;
    void WriteData(const unsigned char* data, std::size_t count) override;
    void CloseFile() override;

    bool m_committed = false;
    std::vector<std::string> m_createdFiles;
    std::string m_targetDir;
    std::string m_targetPath;
    void* m_file;  // HANDLE of the file being written, INVALID_HANDLE_VALUE if none
    PackageRecordParser m_parser;
};
