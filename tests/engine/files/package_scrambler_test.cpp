// The package name scrambler: pinned values, and a seed read as negative.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/files/package_scrambler.h"

namespace {

TEST(PackageScrambler, FirstValuesFromTheWritersSeedArePinned) {
    // state' = (state * 1103515245 + 12345) rem 65536, value = state' / 1024, from seed 7483:
    // 7483 * 1103515245 + 12345 = 8257604590680 = 126001046 * 65536 + 40024.
    struct Step {
        int32_t state;
        float value;
    } steps[] = {{40024, 39.0859375f},    {37297, 36.4228515625f}, {9878, 9.646484375f},
                 {21015, 20.5224609375f}, {9732, 9.50390625f},     {38893, 37.9814453125f}};
    SetPackageScrambleSeed(JMX_PACKAGE_SEED);
    for (const Step& step : steps) {
        float value = NextPackageScrambleValue();
        EXPECT_EQ(memcmp(&value, &step.value, sizeof(float)), 0) << step.state;
        EXPECT_EQ(packageScrambleState, step.state);
    }
    SetPackageScrambleSeed(JMX_PACKAGE_SEED);
    EXPECT_EQ(NextPackageScrambleOffset(), 39);
    EXPECT_EQ(NextPackageScrambleOffset(), 36);
    EXPECT_EQ(NextPackageScrambleOffset(), 9);
}

TEST(PackageScrambler, NegativeSeedsStayDefinedAndTruncateTowardZero) {
    // A hostile header may store any seed; 0xFFFFFFFF is state -1:
    // -1 * 1103515245 + 12345 = -1103502900, remainder -7732 (the dividend's sign).
    SetPackageScrambleSeed(0xFFFFFFFFu);
    EXPECT_EQ(NextPackageScrambleValue(), -7.55078125f);
    EXPECT_EQ(NextPackageScrambleOffset(), -32); // -33771 / 1024 = -32.98
    // The extreme seeds run without overflow (the sanitizer build checks this).
    for (uint32_t seed : {0x80000000u, 0x7FFFFFFFu}) {
        SetPackageScrambleSeed(seed);
        for (int i = 0; i < 100; ++i) {
            int offset = NextPackageScrambleOffset();
            EXPECT_GT(offset, -64);
            EXPECT_LT(offset, 64);
        }
    }
}

TEST(PackageScrambler, ValuesFromTheWritersSeedKeepABlankPrintable) {
    SetPackageScrambleSeed(JMX_PACKAGE_SEED);
    for (int i = 0; i < 10000; ++i) {
        float value = NextPackageScrambleValue();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(' ' + (int)value, 127);
    }
}

} // namespace
