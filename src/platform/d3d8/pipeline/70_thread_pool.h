// A small pool of worker threads for the raster stage. The caller always takes part, so a
// count of one runs everything on the calling thread.
#pragma once

#include <functional>

// Runs task(index, slot) for every index in [0, count) on at most `threads` threads; `slot` is
// the running thread's number in [0, threads). Returns when every task has run.
void ZdParallelFor(int count, int threads, const std::function<void(int index, int slot)>& task);

// The number of processors the process may run on: its affinity mask (at least 1).
int ZdHardwareThreads();

// The most threads a raster loop uses.
constexpr int kMaxThreads = 256;

// A thread count as a user writes it (the ZD_RASTER_THREADS environment variable): a positive
// decimal number, capped at kMaxThreads; 0 for anything else.
int ZdParseThreadCount(const char* text);
