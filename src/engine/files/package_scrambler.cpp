// Package name scrambler: a linear congruential generator on a signed 32-bit state.
#include "engine/files/package_scrambler.h"

namespace {
constexpr int64_t kMultiplier = 1103515245;
constexpr int64_t kAddend = 12345;
constexpr int64_t kModulus = 1 << 16;
constexpr float kScale = 1.0f / 1024.0f;
} // namespace

int32_t packageScrambleState = (int32_t)JMX_PACKAGE_SEED;

void SetPackageScrambleSeed(uint32_t seed) {
    packageScrambleState = (int32_t)seed;
}

float NextPackageScrambleValue() {
    // Computed in 64 bits, so no seed overflows. The remainder keeps the dividend's sign, as
    // in the format's definition: a seed read as negative gives non-positive values.
    int64_t next = (int64_t)packageScrambleState * kMultiplier + kAddend;
    packageScrambleState = (int32_t)(next % kModulus);
    return (float)packageScrambleState * kScale;
}

int NextPackageScrambleOffset() {
    return (int)NextPackageScrambleValue();
}
