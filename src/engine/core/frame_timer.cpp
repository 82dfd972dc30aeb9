// The frame timer on the performance counter.
#include "engine/core/frame_timer.h"

#include "platform/win32/timing.h"

ZD_TIMER zdTimer;

void ZD_InitTimer(int ticksPerSecond) {
    zdTimer.ticksPerSecond = ticksPerSecond;
    LARGE_INTEGER frequency, now;
    frequency.QuadPart = 0;
    zdTimer.counterAvailable = QueryPerformanceFrequency(&frequency);
    zdTimer.frequency = frequency.QuadPart;
    QueryPerformanceCounter(&now);
    zdTimer.lastTick = now.QuadPart;
}

int ZD_WaitTicks() {
    for (;;) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Without a counter (or a timer never started) every frame counts as one tick.
        if (!zdTimer.counterAvailable || zdTimer.frequency <= 0 || zdTimer.ticksPerSecond <= 0)
            return 1;
        const int64_t ticks =
            (now.QuadPart - zdTimer.lastTick) * zdTimer.ticksPerSecond / zdTimer.frequency;
        if (ticks > 0) {
            zdTimer.lastTick = now.QuadPart;
            return (int)ticks;
        }
    }
}
