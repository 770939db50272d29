#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The draws a seed gives are pinned, so a build whose mapping differs (another
// library, another processor) fails here before any game digest does.
TEST(RandomTest, PinnedDrawsOfSeedOne) {
    std::mt19937 g(1);
    int got[5];
    for (int& v : got)
        v = engine::uniformInt(g, 0, 99);
    const int want[5] = {41, 99, 72, 93, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], want[i]) << "draw " << i;
}

struct IntRange {
    int lo, hi;
};

#ifdef __GLIBCXX__
// With libstdc++, our mapping must be the library's draw for draw: the game's
// pinned digests were taken with it.
TEST(RandomTest, IntegersMatchTheStandardLibrarysOwn) {
    const IntRange ranges[] = {
        {0, 1},       {0, 2},        {-5, 5},         {0, 99}, {1, 6},
        {0, 1 << 20}, {-1000000, 7}, {0, 2147483646}, {3, 3},  {-2147483647, 2147483646}};
    for (const IntRange& r : ranges) {
        std::mt19937 ours(77), theirs(77);
        std::uniform_int_distribution<int> d(r.lo, r.hi);
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(engine::uniformInt(ours, r.lo, r.hi), d(theirs))
                << "[" << r.lo << ", " << r.hi << "] draw " << i;
        ASSERT_EQ(ours(), theirs()) << "[" << r.lo << ", " << r.hi << "] used another count of words";
    }
}

TEST(RandomTest, RealsMatchTheStandardLibrarysOwn) {
    const float fr[][2] = {{0.f, 1.f}, {-3.5f, 2.25f}, {0.f, 1136.f}, {100.f, 100.5f}};
    for (const auto& r : fr) {
        std::mt19937 ours(5), theirs(5);
        std::uniform_real_distribution<float> d(r[0], r[1]);
        for (int i = 0; i < 20000; ++i) {
            float a = engine::uniformFloat(ours, r[0], r[1]), b = d(theirs);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r[0] << ".." << r[1] << " draw " << i;
        }
    }
    const double dr[][2] = {{0.0, 1.0}, {-1200.0, 1200.0}, {0.8, 2.4}};
    for (const auto& r : dr) {
        std::mt19937 ours(9), theirs(9);
        std::uniform_real_distribution<double> d(r[0], r[1]);
        for (int i = 0; i < 20000; ++i) {
            double a = engine::uniformDouble(ours, r[0], r[1]), b = d(theirs);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r[0] << ".." << r[1] << " draw " << i;
        }
    }
}
#endif

// A word of all ones rounds to 1.0 in a float; the draw must stay below it, and
// an integer range must stay inside its ends.
TEST(RandomTest, DrawsStayInsideTheirRange) {
    struct AllOnes {
        uint32_t operator()() { return 0xffffffffu; }
    } top;
    EXPECT_LT(engine::canonicalFloat(top), 1.0f);
    EXPECT_LT(engine::canonicalDouble(top), 1.0);
    EXPECT_EQ(engine::uniformInt(top, -3, 3), 3);
    struct Zeros {
        uint32_t operator()() { return 0; }
    } bottom;
    EXPECT_EQ(engine::canonicalFloat(bottom), 0.0f);
    // Zero is rejected for a range that does not divide 2^32; the next word decides.
    struct Steps {
        uint32_t next = 0;
        uint32_t operator()() { return next++ == 0 ? 0u : 0x80000000u; }
    } steps;
    EXPECT_EQ(engine::uniformInt(steps, 0, 2), 1);
    EXPECT_EQ(engine::uniformInt(top, 7, 7), 7);
}

} // namespace
