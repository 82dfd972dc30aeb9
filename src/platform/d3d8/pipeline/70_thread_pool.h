// A small pool of worker threads for the raster stage. The caller always takes part, so a
// count of one runs everything on the calling thread.
#pragma once

#include <functional>

// Runs task(index, slot) for every index in [0, count) on at most `threads` threads; `slot` is
// the running thread's number in [0, threads). Returns when every task has run.
void ZdParallelFor(int count, int threads, const std::function<void(int index, int slot)>& task);

// The number of hardware threads (at least 1).
int ZdHardwareThreads();
