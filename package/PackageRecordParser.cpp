/*
 * Parses the package's record stream one byte at a time with a state machine: a type byte, four
 * length bytes, then a body. Header bodies are collected whole in m_header and handed to
 * ProcessHeader once complete. File-data bodies go to ProcessData piece by piece as they arrive. A
 * run of header records sets up the attributes of the next file. The first data after them decides
 * whether and where that file is opened, and the next header closes it. m_outputState tracks that
 * grouping, while m_fileOpen records whether PackageOutput holds an open file.
 */
#include "package/PackageRecordParser.h"

#include <algorithm>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/Path.h"

PackageRecordParser::PackageRecordParser(PackageOutput& output, unsigned long platformId)
    : m_output(output), m_platformId(platformId) {}

void PackageRecordParser::Reset(const std::string& targetDir, const std::string& uninstallerPath) {
    // A file left open by an earlier, interrupted stream still gets its CloseFile.
    CloseOpenFile();
    m_state = ReadType;
    m_type = 0;
    m_length = 0;
    m_countdown = 0;
    m_headerFill = 0;
    m_outputState = NoFile;
    m_targetDir = targetDir;
    m_uninstallerPath = uninstallerPath;
    m_name.clear();
    m_targetPath.clear();
    m_uninstallerTarget = false;
    m_platformMask = MaskNt | MaskOther;
}

void PackageRecordParser::CloseOpenFile() {
    if (m_fileOpen) {
        m_fileOpen = false;
        m_output.CloseFile();
    }
}

void PackageRecordParser::ProcessOutBytes(const unsigned char* bytes, std::size_t count) {
    std::size_t pos = 0;
    // A record of length 0 is complete on its fourth length byte: it must not
    // wait for a body byte that may never come (the stream may end there).
    while (pos < count) {
        switch (m_state) {
        case ReadType:
            m_type = bytes[pos++];
            m_length = 0;
            m_countdown = 4;
            m_state = ReadLength;
            break;

        case ReadLength:
            // The length is big-endian: the bytes 00 00 01 02 give 0x102, that is 258.
            m_length = (m_length << 8) | bytes[pos++];
            if (--m_countdown != 0)
                break;
            // Data bodies are streamed, so only header bodies are limited by MaxHeaderSize.
            if (m_type == FileData) {
                m_countdown = m_length;
                m_state = ReadFileData;
                if (m_length == 0) {
                    // An empty data record still reaches ProcessData, so the file is created even
                    // though nothing is written to it.
                    ProcessData(bytes + pos, 0);
                    m_state = ReadType;
                }
            } else {
                // This check comes before any copy and keeps m_headerFill within the fixed
                // m_header array.
                if (m_length > MaxHeaderSize)
                    throw InstallError("WriteFilesFromLzmaStream::ProcessOutBytes(): unsupported header message size " +
                                       std::to_string(m_length) + ", maximum: " + std::to_string(MaxHeaderSize));
                m_countdown = m_length;
                m_headerFill = 0;
                m_state = ReadHeaderBody;
                if (m_length == 0) {
                    m_state = ReadType;
                    ProcessHeader(m_type, m_header.data(), 0);
                }
            }
            break;

        case ReadHeaderBody: {
            // The take is bounded by both the input left and the body left, so a body split across
            // calls resumes where it stopped. Example: with a 10-byte body and 4 input bytes left,
            // take is 4 and the countdown becomes 6.
            std::size_t take = std::min<std::size_t>(count - pos, m_countdown);
            std::copy(bytes + pos, bytes + pos + take, m_header.begin() + m_headerFill);
            m_headerFill += take;
            m_countdown -= static_cast<std::uint32_t>(take);
            pos += take;
            if (m_countdown == 0) {
                m_state = ReadType;
                ProcessHeader(m_type, m_header.data(), m_headerFill);
            }
            break;
        }

        case ReadFileData: {
            std::size_t take = std::min<std::size_t>(count - pos, m_countdown);
            ProcessData(bytes + pos, take);
            m_countdown -= static_cast<std::uint32_t>(take);
            pos += take;
            if (m_countdown == 0)
                m_state = ReadType;
            break;
        }

        default:
            throw InstallError("WriteFilesFromLzmaStream::ProcessOutBytes() - invalid state");
        }
    }
}

void PackageRecordParser::ProcessHeader(std::uint8_t type, const unsigned char* body, std::size_t length) {
    // The first header after data, or at the start, opens a new group: it closes the previous file
    // and restores the default flag and mask.
    if (m_outputState != HeaderSeen) {
        CloseOpenFile();
        m_outputState = HeaderSeen;
        m_uninstallerTarget = false;
        m_platformMask = MaskNt | MaskOther;
    }
    switch (type) {
    case FileName:
        m_name.assign(reinterpret_cast<const char*>(body), length);
        break;
    case UninstallerTarget:
        m_uninstallerTarget = true;
        break;
    case PlatformMask:
        // An empty mask body keeps the default, which writes on both platforms.
        if (length >= 1)
            m_platformMask = body[0];
        break;
    default:
        throw InstallError("WriteFilesFromLzmaStream::ProcessHeader() - unsupported header message type " +
                           std::to_string(static_cast<unsigned>(type)));
    }
}

void PackageRecordParser::ProcessData(const unsigned char* bytes, std::size_t count) {
    if (m_outputState != FileOpen) {
        // The NT family tests bit 1 and any other platform tests bit 2. Example: a mask of 1 on a
        // non-NT system gives 1 & 2 = 0, and the file is skipped.
        const std::uint8_t bit = m_platformId == PlatformWin32Nt ? MaskNt : MaskOther;
        if (m_platformMask & bit) {
            // An uninstaller-target group goes to the fixed uninstaller path, so its name is
            // neither required nor checked.
            if (m_uninstallerTarget) {
                m_targetPath = m_uninstallerPath;
            } else if (m_name.empty()) {
                throw InstallError("WriteFilesFromLzmaStream::ProcessData() - file to write has no name");
            } else if (!IsNameInsideTarget(m_name)) {
                // A NUL would end the message text early; show it as '?'.
                std::string shown = m_name;
                std::replace(shown.begin(), shown.end(), '\0', '?');
                throw InstallError("WriteFilesFromLzmaStream::ProcessData() - file name '" + shown +
                                   "' is outside the target directory");
            } else {
                m_targetPath = JoinPath(m_targetDir, m_name);
            }
            // m_fileOpen is set only after OpenFile returns, so a failed open never triggers a
            // CloseFile.
            m_outputState = FileOpen;
            m_output.OpenFile(m_targetPath);
            m_fileOpen = true;
        }
        // A skipped file is also marked FileOpen, so its remaining data is dropped without being
        // judged again.
        m_outputState = FileOpen;
    }
    if (!m_fileOpen || count == 0)
        return;
    m_output.WriteData(bytes, count);
}

bool PackageRecordParser::IsNameInsideTarget(const std::string& name) {
    if (name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    // Split as the system reads the name: a second byte 0x5C of a
    // double-byte character separates nothing.
    for (const std::string& part : PathComponents(name)) {
        // This rejects components made only of dots and blanks with at least two dots, such as
        // "..", ".. " or "...". A lone "." passes.
        const bool onlyDotsAndBlanks = !part.empty() && part.find_first_not_of(". ") == std::string::npos;
        if (onlyDotsAndBlanks && std::count(part.begin(), part.end(), '.') >= 2)
            return false;
    }
    return true;
}
