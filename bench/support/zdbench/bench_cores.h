// The core counts the raster benchmarks run on: 1, 2, 4 and every processor the process may use
// (its affinity mask, so `taskset` narrows "all").
#pragma once

#include <benchmark/benchmark.h>

#include "platform/d3d8/pipeline/70_thread_pool.h"

// Adds the "cores" argument: 1, 2 and 4 where fewer than all, then all.
inline benchmark::internal::Benchmark* WithCoreCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("cores");
    const int all = ZdHardwareThreads();
    for (int n : {1, 2, 4})
        if (n < all) b->Arg(n);
    return b->Arg(all);
}
