#include "RiRavLib/datavect.h"

#include "AssertDeath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct WipeCall {
    std::vector<unsigned char> contents;
};

std::vector<WipeCall> g_wipes;

// Records what it was shown, then overwrites it as a real wipe would.
void RecordingWipe(void* data, std::size_t bytes)
{
    unsigned char* p = static_cast<unsigned char*>(data);
    g_wipes.push_back({std::vector<unsigned char>(p, p + bytes)});
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = 0xEE;
}

void Fill(datavect<unsigned char>& v, const std::string& text)
{
    ASSERT_EQ(v.resize(text.size()), 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        v[i] = static_cast<unsigned char>(text[i]);
}

std::string Contents(datavect<unsigned char>& v)
{
    return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

class DatavectTest : public ::testing::Test {
protected:
    void SetUp() override { g_wipes.clear(); }
};

} // namespace

TEST_F(DatavectTest, GrowthKeepsContentsZeroesNewSlotsAndWipesOldStorage)
{
    {
        datavect<unsigned char> v(&RecordingWipe);
        Fill(v, "abc");
        ASSERT_EQ(v.resize(5), 0);
        EXPECT_EQ(Contents(v), std::string("abc\0\0", 5));
        // The first storage held exactly three bytes; it is wiped whole.
        ASSERT_EQ(g_wipes.size(), 1U);
        EXPECT_EQ(g_wipes[0].contents, Bytes("abc"));

        // Shrinking wipes exactly the dropped tail and keeps the rest.
        g_wipes.clear();
        ASSERT_EQ(v.resize(2), 0);
        EXPECT_EQ(Contents(v), "ab");
        ASSERT_EQ(g_wipes.size(), 1U);
        EXPECT_EQ(g_wipes[0].contents, Bytes(std::string("c\0\0", 3)));

        // Growing back within the capacity shows zeros, not the old bytes.
        g_wipes.clear();
        ASSERT_EQ(v.resize(4), 0);
        EXPECT_EQ(Contents(v), std::string("ab\0\0", 4));
        EXPECT_TRUE(g_wipes.empty());
    }
    // Destruction wipes the whole capacity.
    ASSERT_EQ(g_wipes.size(), 1U);
    EXPECT_EQ(g_wipes[0].contents.size(), 5U);
}

TEST_F(DatavectTest, ClearWipesAndLeavesAnEmptyUsableVector)
{
    datavect<unsigned char> v(&RecordingWipe);
    Fill(v, "secret");
    v.clear();
    ASSERT_EQ(g_wipes.size(), 1U);
    EXPECT_EQ(g_wipes[0].contents, Bytes("secret"));
    EXPECT_EQ(v.size(), 0U);
    Fill(v, "x");
    EXPECT_EQ(Contents(v), "x");
}

TEST_F(DatavectTest, CopiesDoNotShareStorage)
{
    datavect<unsigned char> a;
    Fill(a, "one");
    datavect<unsigned char> b(a);
    b[0] = 'O';
    EXPECT_EQ(Contents(a), "one");
    EXPECT_EQ(Contents(b), "One");
    a = b;
    b[1] = 'N';
    EXPECT_EQ(Contents(a), "One");
}

TEST_F(DatavectTest, FailedAllocationIsStickyAndKeepsTheStorage)
{
    datavect<std::uint32_t> v(reinterpret_cast<datavect<std::uint32_t>::WipeFunction>(&RecordingWipe));
    ASSERT_EQ(v.resize(2), 0);
    v[0] = 7;
    // One element more than any address space holds.
    int status = v.resize(SIZE_MAX / sizeof(std::uint32_t) + 1);
    EXPECT_NE(status, 0);
    EXPECT_EQ(v.af(), status);
    // Nothing was released or wiped by the failed attempt.
    EXPECT_TRUE(g_wipes.empty());
}

TEST(DatavectDeathTest, MisuseStopsThroughTheAssertionHandler)
{
    EXPECT_DEATH(
        {
            datavect<int> v;
            v.resize(3);
            v[3] = 1;
        },
        AssertionPattern("RiRavLib/datavect", "!af_ && i<s_"));
    EXPECT_DEATH(
        {
            datavect<int> v;
            v[0] = 1;
        },
        AssertionPattern("RiRavLib/datavect", "!af_ && i<s_"));
    // Any use after a failed allocation, even an innocent-looking one.
    EXPECT_DEATH(
        {
            datavect<int> v;
            v.resize(SIZE_MAX);
            v.resize(1);
        },
        AssertionPattern("RiRavLib/datavect", "!af_"));
    EXPECT_DEATH(
        {
            datavect<int> v;
            v.resize(1);
            v.resize(SIZE_MAX);
            (void)v.size();
        },
        AssertionPattern("RiRavLib/datavect", "!af_"));
}
