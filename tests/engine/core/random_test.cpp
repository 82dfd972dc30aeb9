// The engine's random numbers: a seed gives its sequence back, every number lies in 0 to 32767,
// and the sequence covers that range.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

namespace {

std::vector<int> Draw(uint32_t seed, int count) {
    ZD_SeedRandom(seed);
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(ZD_Random());
    return numbers;
}

TEST(RandomTest, ASeedGivesItsSequenceBack) {
    std::vector<int> first = Draw(7, 50);
    EXPECT_EQ(Draw(7, 50), first);
    EXPECT_NE(Draw(8, 50), first);
    EXPECT_NE(Draw(0, 50), Draw(1, 50));
}

TEST(RandomTest, NumbersFillTheirRange) {
    std::vector<int> numbers = Draw(12345, 100000);
    int low = ZD_RANDOM_MAX, high = 0;
    int buckets[8] = {};
    for (int n : numbers) {
        ASSERT_GE(n, 0);
        ASSERT_LE(n, ZD_RANDOM_MAX);
        low = n < low ? n : low;
        high = n > high ? n : high;
        ++buckets[n * 8 / (ZD_RANDOM_MAX + 1)];
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, ZD_RANDOM_MAX - 10);
    for (int b : buckets) EXPECT_NEAR(b, 100000 / 8, 1000) << "each eighth of the range";
}

} // namespace
