// vantrel-zlib INPUT OUTPUT
//
// Compresses INPUT as one zlib stream (deflate with the zlib header and the
// Adler-32 trailer), the form in which the installer carries its uninstaller.
// The output is written beside its name and renamed at the end, so a failed
// run never leaves a truncated file behind.
#include <cryptopp/files.h>
#include <cryptopp/zlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel-zlib INPUT OUTPUT\n";
        return 1;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    const std::string partial = output + ".part";
    try {
        CryptoPP::FileSource(input.c_str(), true,
                             new CryptoPP::ZlibCompressor(new CryptoPP::FileSink(partial.c_str(), true),
                                                          CryptoPP::Deflator::MAX_DEFLATE_LEVEL));
        std::filesystem::rename(partial, output);
        return 0;
    } catch (const std::exception& e) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        std::cerr << "vantrel-zlib: " << e.what() << "\n";
        return 1;
    }
}
