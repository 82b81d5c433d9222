// vantrel-pack [options] INPUT_DIR OUTPUT_FILE
//
// Builds the installer's package stream from every regular file under
// INPUT_DIR: the 13-byte LZMA-alone header (properties, dictionary size, the
// real uncompressed size) followed by raw LZMA1 data without an end marker.
// Decompressed, the stream is one FileName record and one or more FileData
// records per file (type byte, big-endian 32-bit length, body), files in
// byte-wise order of their relative names, so the same input always gives
// the same bytes.
//
// Options:
//   --dict-size=N               dictionary size in bytes (default 33554432)
//   --platform-mask=NAME:MASK   write NAME only where MASK allows it
//                               (1 Windows NT family, 2 other Windows)
//   --uninstaller-target=NAME   write NAME to the uninstaller path
//
// Names travel in the installer's ANSI code page, which differs from machine
// to machine; only printable ASCII is the same in all of them, so any other
// character in a name is refused rather than guessed at.
#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Record type bytes, each written as the first byte of a five-byte record head. For one file,
// PackFile emits them in the order FileName, PlatformMask, UninstallerTarget, then FileData.
constexpr std::uint8_t kFileName = 1;
constexpr std::uint8_t kUninstallerTarget = 2;
constexpr std::uint8_t kPlatformMask = 3;
constexpr std::uint8_t kFileData = 101;
// CheckName refuses any relative name longer than this many bytes.
constexpr std::size_t kMaxHeaderSize = 4096;
// This is the largest body the 32-bit length field can hold, so a bigger file is split. A file of
// 0x100000000 bytes gives two FileData records: one of 0xFFFFFFFF bytes and one of 1 byte.
constexpr std::uint64_t kMaxRecordBody = 0xFFFFFFFFu;
// 1 << 25 is 33554432 bytes, the default shown in the usage text.
constexpr std::uint32_t kDefaultDictSize = 1u << 25;

// Every error this tool reports is thrown as a Failure; main prints its message and exits with 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One regular input file. name is the key for sorting, for the mask and uninstaller lookups, and
// is also the text written in the FileName record.
struct Entry {
    std::string name;  // relative, backslash-separated
    fs::path path;
    std::uint64_t size = 0;
    // mask is written only when hasMask is set; otherwise its value is never read.
    bool hasMask = false;
    std::uint8_t mask = 3;
    bool uninstaller = false;
};

struct Options {
    std::uint32_t dictSize = kDefaultDictSize;
    std::map<std::string, std::uint8_t> masks;
    std::set<std::string> uninstallerTargets;
    fs::path input;
    fs::path output;
};

void Usage() {
    std::cerr << "usage: vantrel-pack [--dict-size=N] [--platform-mask=NAME:MASK]... "
                 "[--uninstaller-target=NAME]... INPUT_DIR OUTPUT_FILE\n";
}

// Accepts only 1 to 12 decimal digits, so stoull cannot overflow: 12 digits stay below 10^12. An
// empty string, a sign or a blank is refused before conversion.
std::uint64_t ParseNumber(const std::string& text, std::uint64_t max, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
        throw Failure("invalid " + what + " '" + text + "'");
    const std::uint64_t value = std::stoull(text);
    if (value > max)
        throw Failure(what + " " + text + " is above " + std::to_string(max));
    return value;
}

// Turns forward slashes into backslashes, so names from options and from the directory walk
// compare equal: "sub/a.txt" becomes "sub\a.txt".
std::string PackageName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--dict-size=", 0) == 0) {
            // The upper bound is 1536 << 20 = 1610612736 bytes, which is checked before the
            // narrowing cast. The lower bound is liblzma's minimum.
            o.dictSize = static_cast<std::uint32_t>(ParseNumber(arg.substr(12), 1536u << 20, "dictionary size"));
            if (o.dictSize < LZMA_DICT_SIZE_MIN)
                throw Failure("dictionary size " + std::to_string(o.dictSize) + " is below " +
                              std::to_string(LZMA_DICT_SIZE_MIN));
        } else if (arg.rfind("--platform-mask=", 0) == 0) {
            const std::string value = arg.substr(16);
            // The split is at the last colon, so MASK never contains one. A NAME with a colon can
            // match no file, because CheckName refuses colons, so CollectFiles later fails for it.
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw Failure("--platform-mask needs NAME:MASK, got '" + value + "'");
            // If the same name is given twice, the later mask replaces the earlier one. Any value
            // from 0 to 255 is accepted.
            o.masks[PackageName(value.substr(0, colon))] =
                static_cast<std::uint8_t>(ParseNumber(value.substr(colon + 1), 255, "platform mask"));
        } else if (arg.rfind("--uninstaller-target=", 0) == 0) {
            const std::string name = arg.substr(21);
            if (name.empty())
                throw Failure("--uninstaller-target needs a file name");
            o.uninstallerTargets.insert(PackageName(name));
        } else if (arg.rfind("--", 0) == 0) {
            throw Failure("unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        Usage();
        throw Failure("expected INPUT_DIR and OUTPUT_FILE");
    }
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

// Refuses what the installer could not write under the same name on Windows.
void CheckName(const std::string& name) {
    // The limit is on the whole relative name, including its backslashes.
    if (name.size() > kMaxHeaderSize)
        throw Failure("file name longer than " + std::to_string(kMaxHeaderSize) + " bytes: " + name.substr(0, 80) + "...");
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7E)
            throw Failure("file name '" + name + "' has a character outside printable ASCII");
        // A NUL byte never reaches strchr, where it would match the terminator, because the
        // control-character test above refuses it first.
        if (std::strchr("<>:\"|?*", c))
            throw Failure("file name '" + name + "' has a character Windows does not allow in names");
    }
    // Walks the backslash-separated parts. Because the loop runs while start <= size, a final
    // empty part is still visited, and an empty part yields '\0' and passes. For example, "dir.\a"
    // and "dir\a " are both refused.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        const char last = end > start ? name[end - 1] : '\0';
        if (last == '.' || last == ' ')
            throw Failure("file name '" + name + "' has a part ending in a dot or blank, which Windows drops");
        start = end + 1;
    }
}

// Folds only ASCII letters. This is enough because CheckName has already limited names to
// printable ASCII.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::vector<Entry> CollectFiles(const Options& o) {
    std::error_code ec;
    if (!fs::is_directory(o.input, ec))
        throw Failure("input '" + o.input.string() + "' is not a readable directory");
    std::vector<Entry> files;
    // The error_code overloads keep filesystem errors from throwing their own exception types, so
    // each one becomes a Failure with the path attached.
    fs::recursive_directory_iterator it(o.input, ec), end;
    if (ec)
        throw Failure("cannot read '" + o.input.string() + "': " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec)
            throw Failure("cannot read under '" + o.input.string() + "': " + ec.message());
        const fs::directory_entry& de = *it;
        // is_regular_file follows symlinks, so a link to a regular file is packed. A status error
        // here makes the entry count as not regular, and it is skipped.
        if (!de.is_regular_file(ec))
            continue;
        Entry e;
        e.path = de.path();
        e.name = PackageName(fs::relative(e.path, o.input).generic_string());
        // The size is taken now and used for the header. PackFile later insists that the file
        // still has exactly this many bytes.
        e.size = de.file_size(ec);
        if (ec)
            throw Failure("cannot read '" + e.path.string() + "': " + ec.message());
        files.push_back(std::move(e));
    }
    if (ec)
        throw Failure("cannot read under '" + o.input.string() + "': " + ec.message());

    // Sorting compares std::string bytes, which makes the output order independent of the order
    // the directory walk returned.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::set<std::string> folded;
    for (Entry& e : files) {
        CheckName(e.name);
        // Windows names ignore case: the second file would overwrite the first.
        if (!folded.insert(Upper(e.name)).second)
            throw Failure("file names differ only in case: '" + e.name + "'");
        auto m = o.masks.find(e.name);
        if (m != o.masks.end()) {
            e.hasMask = true;
            e.mask = m->second;
        }
        e.uninstaller = o.uninstallerTargets.count(e.name) != 0;
    }
    // Each name given to --platform-mask or --uninstaller-target must match a collected file
    // exactly after slash conversion; otherwise the run fails.
    for (const auto& m : o.masks)
        if (!std::any_of(files.begin(), files.end(), [&](const Entry& e) { return e.name == m.first; }))
            throw Failure("--platform-mask names '" + m.first + "', which is not in the input");
    for (const auto& u : o.uninstallerTargets)
        if (!std::any_of(files.begin(), files.end(), [&](const Entry& e) { return e.name == u; }))
            throw Failure("--uninstaller-target names '" + u + "', which is not in the input");
    return files;
}

// Big-endian length: 0x01020304 becomes bytes 01 02 03 04 after the type byte. Callers pass at
// most kMaxRecordBody.
std::string RecordHead(std::uint8_t type, std::uint64_t length) {
    std::string r(5, '\0');
    r[0] = static_cast<char>(type);
    for (int i = 0; i < 4; ++i)
        r[1 + i] = static_cast<char>((length >> (8 * (3 - i))) & 0xFF);
    return r;
}

// An empty file still gets one FileData record, with length 0. Otherwise the count rounds up: a
// 5-byte file gets 1 record.
std::uint64_t DataRecordCount(std::uint64_t size) {
    return size == 0 ? 1 : (size + kMaxRecordBody - 1) / kMaxRecordBody;
}

// Must add up exactly the bytes PackFile feeds the encoder, because the header announces this
// size. A 10-byte "a.txt" with a mask gives 5+5, plus 5+1, plus 5+10, for 31.
std::uint64_t StreamSize(const std::vector<Entry>& files) {
    std::uint64_t total = 0;
    for (const Entry& e : files) {
        total += 5 + e.name.size();
        if (e.hasMask)
            total += 5 + 1;
        if (e.uninstaller)
            total += 5;
        total += 5 * DataRecordCount(e.size) + e.size;
    }
    return total;
}

// Raw LZMA1 encoder writing into m_out. Put may be called any number of times, followed by one
// Finish; the destructor releases the encoder.
class Compressor {
public:
    Compressor(std::FILE* out, std::uint32_t dictSize) : m_out(out) {
        lzma_options_lzma opt;
        // Preset 6 supplies the remaining settings. lc, lp and pb are then fixed to match the
        // properties byte that WriteHeader writes.
        if (lzma_lzma_preset(&opt, 6))
            throw Failure("LZMA preset not supported");
        opt.dict_size = dictSize;
        opt.lc = 3;
        opt.lp = 0;
        opt.pb = 2;
        opt.ext_flags = 0;  // no end marker: the header carries the size
        opt.ext_size_low = opt.ext_size_high = 0xFFFFFFFFu;
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        const lzma_ret r = lzma_raw_encoder(&m_strm, filters);
        if (r != LZMA_OK)
            throw Failure("LZMA encoder initialisation failed: error " + std::to_string(r));
        // This 64 KiB output buffer is refilled and flushed on every pass through Code.
        m_buffer.resize(1 << 16);
    }
    ~Compressor() { lzma_end(&m_strm); }

    void Put(const void* data, std::size_t size) { Code(data, size, LZMA_RUN); }
    void Finish() { Code(nullptr, 0, LZMA_FINISH); }

private:
    void Code(const void* data, std::size_t size, lzma_action action) {
        m_strm.next_in = static_cast<const std::uint8_t*>(data);
        m_strm.avail_in = size;
        for (;;) {
            m_strm.next_out = m_buffer.data();
            m_strm.avail_out = m_buffer.size();
            const lzma_ret r = lzma_code(&m_strm, action);
            const std::size_t produced = m_buffer.size() - m_strm.avail_out;
            if (produced && std::fwrite(m_buffer.data(), 1, produced, m_out) != produced)
                throw Failure(std::string("writing the output failed: ") + std::strerror(errno));
            if (r == LZMA_STREAM_END)
                return;
            if (r != LZMA_OK)
                throw Failure("LZMA encoding failed: error " + std::to_string(r));
            // During RUN, the method returns once all input is consumed and the buffer was not
            // filled. A full buffer may mean more output is still pending, so the loop goes round
            // again.
            if (action == LZMA_RUN && m_strm.avail_in == 0 && m_strm.avail_out != 0)
                return;
        }
    }

    lzma_stream m_strm = LZMA_STREAM_INIT;
    std::FILE* m_out;
    std::vector<std::uint8_t> m_buffer;
};

void WriteHeader(std::FILE* out, std::uint32_t dictSize, std::uint64_t size) {
    unsigned char h[13];
    h[0] = (2 * 5 + 0) * 9 + 3;  // pb 2, lp 0, lc 3: 0x5D
    // Dictionary size and uncompressed size are little-endian: 1 << 25 becomes 00 00 00 02.
    for (int i = 0; i < 4; ++i)
        h[1 + i] = static_cast<unsigned char>(dictSize >> (8 * i));
    for (int i = 0; i < 8; ++i)
        h[5 + i] = static_cast<unsigned char>(size >> (8 * i));
    if (std::fwrite(h, 1, sizeof h, out) != sizeof h)
        throw Failure(std::string("writing the output failed: ") + std::strerror(errno));
}

// The file's head records are joined into one Put. The data then goes out in records of up to
// kMaxRecordBody bytes, each read in 1 MiB chunks.
void PackFile(Compressor& lz, const Entry& e) {
    std::string head = RecordHead(kFileName, e.name.size()) + e.name;
    if (e.hasMask)
        head += RecordHead(kPlatformMask, 1) + static_cast<char>(e.mask);
    if (e.uninstaller)
        head += RecordHead(kUninstallerTarget, 0);
    lz.Put(head.data(), head.size());

    std::ifstream in(e.path, std::ios::binary);
    if (!in)
        throw Failure("cannot open '" + e.path.string() + "' for reading");
    std::vector<char> buffer(1 << 20);
    std::uint64_t left = e.size;
    for (std::uint64_t record = 0, count = DataRecordCount(e.size); record < count; ++record) {
        std::uint64_t body = std::min(left, kMaxRecordBody);
        const std::string dataHead = RecordHead(kFileData, body);
        lz.Put(dataHead.data(), dataHead.size());
        // left drops by the whole record body before the reads, so the next record's length is
        // already settled.
        left -= body;
        while (body > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(body, buffer.size()));
            in.read(buffer.data(), static_cast<std::streamsize>(want));
            // A short read means the file shrank or could not be read. Either would make the
            // stream disagree with the header's size.
            if (static_cast<std::size_t>(in.gcount()) != want)
                throw Failure("cannot read '" + e.path.string() + "' (it is unreadable or shrank while packing)");
            lz.Put(buffer.data(), want);
            body -= want;
        }
    }
    // Exactly e.size bytes have been read by now. Any further byte means the file grew, and the
    // header's size would then be wrong.
    if (in.peek() != std::char_traits<char>::eof())
        throw Failure("'" + e.path.string() + "' grew while packing");
}

// Writes beside the output and renames at the end, so that a failed run
// leaves an earlier package in place and never a truncated one.
void Pack(const Options& o) {
    // Files are collected before anything is created, so bad input leaves no partial file behind.
    const std::vector<Entry> files = CollectFiles(o);
    const fs::path partial = o.output.string() + ".part";
    std::FILE* out = std::fopen(partial.string().c_str(), "wb");
    if (!out)
        throw Failure("cannot create '" + partial.string() + "': " + std::strerror(errno));
    try {
        // The size is computed in advance, so the header can be written first without seeking
        // back.
        WriteHeader(out, o.dictSize, StreamSize(files));
        {
            Compressor lz(out, o.dictSize);
            for (const Entry& e : files)
                PackFile(lz, e);
            lz.Finish();
        }
        // Buffered writes can fail only at fclose. out is cleared on both paths so the catch block
        // never closes it twice.
        if (std::fclose(out) != 0) {
            out = nullptr;
            throw Failure(std::string("writing the output failed: ") + std::strerror(errno));
        }
        out = nullptr;
        std::error_code ec;
        fs::rename(partial, o.output, ec);
        if (ec)
            throw Failure("cannot rename '" + partial.string() + "' to '" + o.output.string() + "': " + ec.message());
    } catch (...) {
        if (out)
            std::fclose(out);
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Pack(ParseOptions(argc, argv));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantrel-pack: " << e.what() << "\n";
        return 1;
    }
}
