// Time: performance counter, tick count, sleep and local time, with a fake clock for tests.
#pragma once

#include "platform/win32/win_types.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME time);
// Local time as the C runtime's broken-down time (seconds since the epoch from the same clock).
struct tm;
void ZdLocalTime(struct tm* out);

// The fake clock: once installed, every time query reads it and Sleep advances it instead of
// waiting. `startNanoseconds` is the counter value; local time starts at `epochSeconds`.
void ZdInstallFakeClock(long long startNanoseconds = 0, long long epochSeconds = 0);
void ZdRemoveFakeClock();
bool ZdFakeClockInstalled();
void ZdAdvanceFakeClock(long long nanoseconds);
// Called on every QueryPerformanceCounter read while the fake clock runs; tests use it to make a
// spin wait see time pass. Null for none.
void ZdSetFakeClockReadHook(void (*hook)());
