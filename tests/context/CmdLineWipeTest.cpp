// What the parser leaves in freed memory. This program replaces the global
// allocation functions so that every block can be searched for a secret at
// the moment it is released.
#include "context/CmdLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr size_t kHeader = 16;  // keeps the caller's block 16-byte aligned

bool g_watching = false;
int g_blocksWithSecret = 0;
const char kSecret[] = "Secret-Passphrase-42";
const wchar_t kWideSecret[] = L"Secret-Passphrase-42";
// Searched for instead of the whole secret: a shorter text written over a
// longer one leaves the tail of the longer one behind.
const char kTail[] = "phrase-42";
const wchar_t kWideTail[] = L"phrase-42";

bool Contains(const unsigned char* p, size_t n, const void* pattern, size_t m)
{
    for (size_t i = 0; m <= n && i + m <= n; ++i)
        if (std::memcmp(p + i, pattern, m) == 0)
            return true;
    return false;
}

void Inspect(void* block)
{
    if (!g_watching || !block)
        return;
    unsigned char* base = static_cast<unsigned char*>(block) - kHeader;
    size_t size;
    std::memcpy(&size, base, sizeof size);
    const unsigned char* data = base + kHeader;
    // Nothing here may allocate: this runs inside operator delete.
    if (Contains(data, size, kTail, sizeof(kTail) - 1) ||
        Contains(data, size, kWideTail, sizeof(kWideTail) - sizeof(wchar_t)))
        ++g_blocksWithSecret;
}

}  // namespace

void* operator new(size_t size)
{
    unsigned char* base = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!base)
        throw std::bad_alloc();
    std::memcpy(base, &size, sizeof size);
    return base + kHeader;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    Inspect(block);
    std::free(static_cast<unsigned char*>(block) - kHeader);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, size_t) noexcept
{
    operator delete(block);
}

namespace {

// Counts the released blocks that still hold the secret while the parser is
// used and destroyed; the caller's own text is released outside the watch.
int BlocksLeftWithSecret(unsigned flags)
{
    const std::wstring text = L"setup.exe -installDir=C:\\V -password=" + std::wstring(kWideSecret) +
                              L" -old=" + std::wstring(kWideSecret) + L" -old=replaced";
    g_blocksWithSecret = 0;
    g_watching = true;
    {
        CmdLine line(text, flags);
        std::string value;
        bool found = line.getValue("password", value, true);
        g_watching = false;
        EXPECT_TRUE(found);
        EXPECT_EQ(value, kSecret);
        value.assign(value.size(), '\0');  // the caller's copy is the caller's to wipe
        g_watching = true;
    }
    g_watching = false;
    return g_blocksWithSecret;
}

TEST(CmdLineWipeOnRelease, NoReleasedBlockKeepsTheSecretUnderWipeText)
{
    EXPECT_EQ(BlocksLeftWithSecret(7 | CmdLine::WipeText), 0);
}

// The same search finds the secret when wiping is not asked for, so the
// check above can fail.
TEST(CmdLineWipeOnRelease, WithoutWipeTextTheSecretIsFoundInReleasedBlocks)
{
    EXPECT_GT(BlocksLeftWithSecret(7), 0);
}

// The UTF-16 copy a look-up makes of the name is wiped whatever the flags.
TEST(CmdLineWipeOnRelease, LookUpNameCopiesAreWipedWithoutWipeText)
{
    CmdLine line(std::wstring(L"setup.exe -a"), 7);
    const std::string name(kSecret);
    std::string value;
    g_blocksWithSecret = 0;
    g_watching = true;
    bool flag = line.hasFlag(name, true);
    bool valued = line.getValue(name, value, true);
    g_watching = false;
    EXPECT_FALSE(flag);
    EXPECT_FALSE(valued);
    EXPECT_EQ(g_blocksWithSecret, 0);
}

}  // namespace
