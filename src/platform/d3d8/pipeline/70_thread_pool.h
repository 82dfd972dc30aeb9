// A small pool of worker threads for the raster stage. The caller always takes part, so a
// count of one runs everything on the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Runs task(index, slot) for every index in [0, count) on at most `threads` threads; `slot` is
// the running thread's number in [0, threads). Returns when every task has run.
void ZdParallelFor(int count, int threads, const std::function<void(int index, int slot)>& task);

// Starts task(slot) for slots 1 .. workers on the pool's threads and returns at once, so that
// the calling thread works beside them; a slot runs on the same thread every time; false, with
// nothing started, when another thread's loop holds the pool or the process is a forked child.
// Until ZdJoinWorkers has waited for them, parallel loops run on their calling thread alone.
// The tasks share out work that the caller finishes too: ZdJoinWorkers waits for the tasks that
// have begun, and one that has not begun by then never runs.
bool ZdStartWorkers(int workers, const std::function<void(int slot)>& task);
void ZdJoinWorkers();

// Waits up to `microseconds` for ready() to turn true, pausing the processor between looks;
// whether it did. Threads that hand each other work many times a frame look for a while before
// they sleep: waking a sleeping thread takes far longer than that.
template <typename Ready> bool ZdSpinUntil(const Ready& ready, int microseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__SSE2__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

// How long workers and callers look for each other before they sleep, in microseconds.
constexpr int kSpinMicroseconds = 50;

// Time the thread of each slot has waited for work since the process started: looking for it
// (processor time spent) and asleep; `thread` is the thread's id, 0 for a slot never run.
struct ZdSlotWaits {
    long thread;
    int64_t lookingNs, asleepNs;
};
// The counts of slots 0 .. kMaxThreads - 1 (the caller is slot 0).
std::vector<ZdSlotWaits> ZdWaitTimes();
// The monotonic clock in nanoseconds, as the wait counts take it.
int64_t ZdNowNs();
// Adds a wait that began at `since` (ZdNowNs) to the running slot's count.
void ZdCountWait(int slot, bool asleep, int64_t since);

// The number of processors the process may run on: its affinity mask (at least 1).
int ZdHardwareThreads();

// The most threads a raster loop uses.
constexpr int kMaxThreads = 256;

// A thread count as a user writes it (the ZD_RASTER_THREADS environment variable): a positive
// decimal number, capped at kMaxThreads; 0 for anything else.
int ZdParseThreadCount(const char* text);
