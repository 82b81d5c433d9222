// The uninstaller's file sink under Wine: what it writes, when it lets go of
// the file, and the texts of its failures (those of Crypto++'s FileSink).
#include <windows.h>

#include <gtest/gtest.h>

#include <cryptopp/cryptlib.h>

#include <string>
#include <vector>

#include "package/Win32FileSink.h"
#include "tests/support/FileContents_win32.h"

namespace {

// True when nobody else holds the file open.
bool OpenExclusively(const std::string& path) {
    // Share mode 0 asks for sole access and fails while the sink still holds its handle. The probe
    // handle is closed at once so that the check itself never keeps the file open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

class Win32FileSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps parallel test processes apart. Every test in this fixture uses the
        // same path, and TearDown deletes it.
        m_path = std::string(temp) + "vantrel-sink-" + std::to_string(GetCurrentProcessId()) + ".bin";
    }
    void TearDown() override { DeleteFileA(m_path.c_str()); }

    std::string m_path;
};

TEST_F(Win32FileSinkTest, WritesEveryPieceInOrderAndClosesAtTheMessageEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
    };
    const std::string big(300000, 'b');  // more than one write of the inflater
    const Case cases[] = {
        {"nothing: an empty file", {}},
        {"one piece", {"MZ\x90"}},
        {"pieces of every size, a zero byte and an empty one among them",
         {"first", std::string("\0\1", 2), "", big, "last"}},
    };
    // Each case opens a new sink on the same path. The empty case puts nothing, yet expects an
    // empty file, so the constructor itself must create the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win32FileSink sink(m_path);
        std::string expected;
        for (const std::string& piece : c.pieces) {
            sink.Put(reinterpret_cast<const CryptoPP::byte*>(piece.data()), piece.size());
            expected += piece;
        }
        // This is checked before MessageEnd because the handle must stay open across all the
        // pieces and be released only at the message end.
        EXPECT_FALSE(OpenExclusively(m_path)) << "the file was let go before the message end";
        sink.MessageEnd();
        EXPECT_TRUE(OpenExclusively(m_path)) << "the file is still open after the message end";
        EXPECT_EQ(FileContents(m_path), expected);
    }
}

TEST_F(Win32FileSinkTest, TruncatesALongerFileThatExists) {
    {
        // The sink is destroyed without MessageEnd, so its destructor alone must close the handle,
        // or the second sink could not open the file.
        Win32FileSink longer(m_path);
        const std::string old(100000, 'o');
        longer.Put(reinterpret_cast<const CryptoPP::byte*>(old.data()), old.size());
    }  // closed by its end, without a message end
    ASSERT_EQ(FileContents(m_path).size(), 100000u);
    Win32FileSink sink(m_path);
    sink.Put(reinterpret_cast<const CryptoPP::byte*>("new"), 3);
    sink.MessageEnd();
    // Only "new" remains of the 100000 bytes, which shows that the sink opens with truncation and
    // does not overwrite in place.
    EXPECT_EQ(FileContents(m_path), "new");
}

TEST_F(Win32FileSinkTest, AFileThatCannotBeCreatedFailsWithFileSinksText) {
    // The folder named m_path + ".missing" does not exist, so the constructor throws. Both the
    // text and the error type must match Crypto++'s FileSink exactly, path included.
    const std::string path = m_path + ".missing\\uninst.exe";
    try {
        Win32FileSink sink(path);
        FAIL() << "created a file in a missing folder";
    } catch (const CryptoPP::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "FileSink: error opening file for writing: " + path);
        EXPECT_EQ(e.GetErrorType(), CryptoPP::Exception::IO_ERROR);
    }
}

TEST_F(Win32FileSinkTest, DataAfterTheMessageEndIsAWriteError) {
    Win32FileSink sink(m_path);
    sink.MessageEnd();
    try {
        // After MessageEnd the handle is closed, so a late Put must throw and must not reopen the
        // file.
        sink.Put(reinterpret_cast<const CryptoPP::byte*>("late"), 4);
        FAIL() << "wrote into a closed file";
    } catch (const CryptoPP::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "FileSink: error writing file");
    }
}

}  // namespace
