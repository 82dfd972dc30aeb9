// Processor time of a benchmark's threads: the whole process, each thread as the scheduler
// counts it, and each raster slot's time looking for work and asleep. On a busy machine wall
// time says little; these say how the work was shared.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/d3d8/pipeline/70_thread_pool.h"

// Processor time of the whole process (all threads), in milliseconds.
inline double ProcessMilliseconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Nanoseconds each thread of the process has run, by thread id (the scheduler's own account).
inline std::map<long, double> ThreadNanoseconds() {
    std::map<long, double> run;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return run;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        double ns = 0;
        if (stat >> ns) run[atol(entry->d_name)] = ns;
    }
    closedir(tasks);
    return run;
}

// The accounts at the start of a benchmark's loop; Report adds per-frame counters from them.
struct ThreadTimes {
    std::map<long, double> run = ThreadNanoseconds();
    std::vector<ZdSlotWaits> waits = ZdWaitTimes();
    double start = ProcessMilliseconds();

    // cpu_ms/frame (all threads), busiest_ms/frame (the busiest thread: on cores of their own,
    // one-core cpu_ms/frame over it is the scaling the threads would give), and per raster
    // slot (the calling thread is thread1) its processor time and its time looking for work
    // (part of its processor time) and asleep.
    void Report(benchmark::State& state, int threads) const {
        const double spent = ProcessMilliseconds() - start;
        const std::map<long, double> runAfter = ThreadNanoseconds();
        const std::vector<ZdSlotWaits> waitsAfter = ZdWaitTimes();
        const double frames = (double)state.iterations();
        double busiest = 0;
        for (const auto& [thread, ns] : runAfter) {
            auto earlier = run.find(thread);
            busiest = std::max(busiest, ns - (earlier == run.end() ? 0.0 : earlier->second));
        }
        state.counters["busiest_ms/frame"] = busiest / 1e6 / frames;
        for (int slot = 0; slot < threads; ++slot) {
            const long thread = slot == 0 ? (long)gettid() : waitsAfter[(size_t)slot].thread;
            auto after = runAfter.find(thread), before = run.find(thread);
            if (after == runAfter.end()) continue;
            const double ran = after->second - (before == run.end() ? 0.0 : before->second);
            const ZdSlotWaits& w0 = waits[(size_t)slot];
            const ZdSlotWaits& w1 = waitsAfter[(size_t)slot];
            const std::string name = "thread" + std::to_string(slot + 1);
            state.counters[name + "_ms/frame"] = ran / 1e6 / frames;
            state.counters[name + "_looking_ms/frame"] =
                (double)(w1.lookingNs - w0.lookingNs) / 1e6 / frames;
            state.counters[name + "_asleep_ms/frame"] =
                (double)(w1.asleepNs - w0.asleepNs) / 1e6 / frames;
        }
        state.counters["cpu_ms/frame"] = spent / frames;
    }
};
