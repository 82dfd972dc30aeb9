// The name scrambler of library packages: one generator shared by the library reader and every
// package writer, so both sides always agree on the stored bytes.
#pragma once

#include <cstdint>

// The seed every package writer stores in the headers it creates.
#define JMX_PACKAGE_SEED 7483u

// The generator's one global state; every user sets it (from a seed) before scrambling.
extern int32_t packageScrambleState;

// Restarts the generator from a seed as stored in a package header.
void SetPackageScrambleSeed(uint32_t seed);
// Advances the generator and returns its next value, in [0, 64) for states reached from a
// non-negative seed; callers truncate it toward zero.
float NextPackageScrambleValue();
// The next value truncated toward zero: the offset added to (or taken from) one stored byte.
int NextPackageScrambleOffset();
