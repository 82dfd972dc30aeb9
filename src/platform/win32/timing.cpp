// Time services over the monotonic and real-time clocks, or the fake clock tests install.
#include "platform/win32/timing.h"

#include <ctime>
#include <thread>
#include <chrono>

namespace {

// The counter runs at 10 MHz, as it does on current Windows machines.
constexpr long long kCounterFrequency = 10000000;

// While installed, nanoseconds is the single source for the counter, the tick count and the
// milliseconds. Local time adds its whole seconds to epochSeconds.
struct FakeClock {
    bool installed = false;
    long long nanoseconds = 0;
    long long epochSeconds = 0;
    void (*readHook)() = nullptr;
} g_fake;

long long MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock keeps running steadily when the wall-clock time is changed.
    return (long long)ts.tv_sec * 1000000000ll + ts.tv_nsec;
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    // A 10 MHz counter makes one count 100 ns.
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    long long ns;
    if (g_fake.installed) {
        // The hook runs before the read, so it can advance the clock this very read sees.
        if (g_fake.readHook) g_fake.readHook();
        ns = g_fake.nanoseconds;
    } else {
        ns = MonotonicNanoseconds();
    }
    // Nanoseconds are divided by 100: 1.5 s, or 1,500,000,000 ns, reads as 15,000,000.
    counter->QuadPart = ns / (1000000000ll / kCounterFrequency);
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (g_fake.installed) {
        // 250 ms advances the fake clock by 250,000,000 ns and returns at once.
        g_fake.nanoseconds += (long long)milliseconds * 1000000ll;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    long long ns = g_fake.installed ? g_fake.nanoseconds : MonotonicNanoseconds();
    // The DWORD wraps after 2^32 ms, about 49.7 days.
    return (DWORD)(ns / 1000000ll);
}

void ZdLocalTime(struct tm* out) {
    time_t seconds;
    if (g_fake.installed)
        seconds = (time_t)(g_fake.epochSeconds + g_fake.nanoseconds / 1000000000ll);
    else
        seconds = time(nullptr);
    localtime_r(&seconds, out);
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    struct tm t;
    ZdLocalTime(&t);
    long long ns = g_fake.installed ? g_fake.nanoseconds : MonotonicNanoseconds();
    time->wYear = (WORD)(t.tm_year + 1900);
    time->wMonth = (WORD)(t.tm_mon + 1);
    time->wDayOfWeek = (WORD)t.tm_wday;
    time->wDay = (WORD)t.tm_mday;
    time->wHour = (WORD)t.tm_hour;
    time->wMinute = (WORD)t.tm_min;
    time->wSecond = (WORD)t.tm_sec;
    // The milliseconds come from the counter clock, not the wall clock: 2,345,000,000 ns gives
    // 345.
    time->wMilliseconds = (WORD)((ns / 1000000ll) % 1000);
}

void ZdInstallFakeClock(long long startNanoseconds, long long epochSeconds) {
    g_fake.installed = true;
    g_fake.nanoseconds = startNanoseconds;
    g_fake.epochSeconds = epochSeconds;
    // Installing clears any hook left from before.
    g_fake.readHook = nullptr;
}

void ZdRemoveFakeClock() { g_fake = FakeClock{}; }

bool ZdFakeClockInstalled() { return g_fake.installed; }

void ZdAdvanceFakeClock(long long nanoseconds) { g_fake.nanoseconds += nanoseconds; }

void ZdSetFakeClockReadHook(void (*hook)()) { g_fake.readHook = hook; }
