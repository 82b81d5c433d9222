// The package writer: one step of the installation transaction. Run decodes
// the LZMA package resource straight from the installer's memory and writes
// its files into the installation directory; every file it creates is
// remembered, and while the transaction rolls back the destructor deletes
// them again, newest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "package/PackageRecordParser.h"
#include "transaction/Transaction.h"

class WriteFilesFromLzmaStream : public TransactionStep, private PackageOutput {
public:
    // Decoded bytes are handed to the record parser in chunks of this size.
    static constexpr std::size_t OutputChunkSize = 0x20000;

    explicit WriteFilesFromLzmaStream(Transaction& transaction);
    ~WriteFilesFromLzmaStream() override;
    WriteFilesFromLzmaStream(const WriteFilesFromLzmaStream&) = delete;
    WriteFilesFromLzmaStream& operator=(const WriteFilesFromLzmaStream&) = delete;

    // Writes every file of resource ("BINARY", resourceId) into targetDir,
    // all but the run's uninstaller, which has a step of its own. Throws
    // InstallError; the file being written is closed either way.
    void Run(int resourceId, const std::string& targetDir);

    // Decodes a stream held in memory; Run's work once the resource is found.
    void RunFromMemory(const unsigned char* data, std::size_t size, const std::string& targetDir);

    // Full paths of the files that did not exist before, oldest first.
    const std::vector<std::string>& CreatedFiles() const { return m_createdFiles; }

private:
    void OpenFile(const std::string& path) override;
    void WriteData(const unsigned char* data, std::size_t count) override;
    void CloseFile() override;

    std::vector<std::string> m_createdFiles;
    std::string m_targetDir;
    std::string m_targetPath;
    void* m_file;  // HANDLE of the file being written, INVALID_HANDLE_VALUE if none
    PackageRecordParser m_parser;
};
