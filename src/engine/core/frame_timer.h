// The frame timer that paces the main loops in ticks, on the performance counter.
#pragma once

#include <cstdint>

// The frame timer's globals.
struct ZD_TIMER {
    int ticksPerSecond;
    int64_t frequency;        // performance-counter ticks per second
    int64_t counterAvailable; // result of the frequency query: 0 without a high-resolution counter
    int64_t lastTick;         // counter value at the last tick boundary
};

extern ZD_TIMER zdTimer;

// Starts the timer with a number of ticks per second.
void ZD_InitTimer(int ticksPerSecond);
// Waits (spinning) until at least one tick has passed since the last return; returns the whole
// ticks that passed. The fraction of a tick is dropped.
int ZD_WaitTicks();
