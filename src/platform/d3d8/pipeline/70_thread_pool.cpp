// The worker pool: threads started on first use that sleep until a parallel loop arrives.
#include "platform/d3d8/pipeline/70_thread_pool.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A slot's wait counts, a cache line each: every slot writes its own.
struct alignas(64) SlotWaitCounts {
    std::atomic<long> thread{0};
    std::atomic<int64_t> lookingNs{0}, asleepNs{0};
};
SlotWaitCounts g_waits[kMaxThreads];

void NoteSlotThread(int slot) {
    g_waits[slot].thread.store((long)gettid(), std::memory_order_relaxed);
}

struct Job {
    const std::function<void(int, int)>* task = nullptr;
    int count = 0;
    int workers = 0; // threads besides the caller that join: the pool's first ones
    // Each worker runs task(slot - 1, slot) once instead of taking tasks in turn.
    bool onePerWorker = false;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    Job* job = nullptr;
    // Changed under `mutex`; read without it by workers looking for the next loop.
    std::atomic<uint64_t> generation{0};
    std::atomic<int> busy{0}; // workers still inside the current job (changed under `mutex`)
    std::atomic<bool> stopping{false};
    pid_t owner = 0;
    // Who holds the pool: nobody, a parallel loop (which others wait for) or started workers
    // (beside which loops run alone, as their holder may be the very thread asking).
    enum class Turn { Free, Loop, Workers } turn = Turn::Free;
    std::mutex turnMutex;
    std::condition_variable turnFree;
    Job background;
    std::function<void(int, int)> backgroundTask;

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // A program that ends without joining the workers it started (one that never releases
        // its device) leaves them inside its task, where they never see the stop: the end of
        // the process takes them instead of a join that would wait for ever.
        bool held;
        {
            std::lock_guard<std::mutex> lock(turnMutex);
            held = turn == Turn::Workers;
        }
        for (std::thread& t : threads) {
            if (!t.joinable()) continue;
            if (held)
                t.detach();
            else
                t.join();
        }
    }
};

void RunTasks(Job& job, int slot) {
    for (;;) {
        int index = job.next.fetch_add(1);
        if (index >= job.count) break;
        (*job.task)(index, slot);
        job.done.fetch_add(1);
    }
}

// A pool thread's slot is its place among the pool's threads plus one, the same in every loop:
// work that a caller hands to the same slot each time (the raster stage's tiles) stays in the
// cache of the processor that thread runs on.
void WorkerLoop(Pool* pool, int index) {
    const int slot = index + 1;
    NoteSlotThread(slot);
    uint64_t seen = 0;
    for (;;) {
        Job* job;
        {
            // A caller that hands out work frame after frame starts the next loop soon after
            // this one ends: waking from sleep takes far longer.
            int64_t since = ZdNowNs();
            ZdSpinUntil([&] { return pool->stopping || pool->generation.load() != seen; },
                        kSpinMicroseconds);
            ZdCountWait(slot, false, since);
            std::unique_lock<std::mutex> lock(pool->mutex);
            since = ZdNowNs();
            pool->wake.wait(lock, [&] { return pool->stopping || pool->generation != seen; });
            ZdCountWait(slot, true, since);
            if (pool->stopping) return;
            seen = pool->generation;
            job = pool->job;
            // The loop ended before this worker woke, or needs fewer threads.
            if (!job || slot > job->workers) continue;
            ++pool->busy;
        }
        if (job->onePerWorker) {
            (*job->task)(slot - 1, slot);
            job->done.fetch_add(1);
        } else {
            RunTasks(*job, slot);
        }
        {
            std::lock_guard<std::mutex> lock(pool->mutex);
            --pool->busy;
        }
        pool->finished.notify_all();
    }
}

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

std::vector<ZdSlotWaits> ZdWaitTimes() {
    std::vector<ZdSlotWaits> waits((size_t)kMaxThreads);
    for (int slot = 0; slot < kMaxThreads; ++slot) {
        const SlotWaitCounts& c = g_waits[slot];
        waits[(size_t)slot] = {c.thread.load(std::memory_order_relaxed),
                               c.lookingNs.load(std::memory_order_relaxed),
                               c.asleepNs.load(std::memory_order_relaxed)};
    }
    return waits;
}

int64_t ZdNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ZdCountWait(int slot, bool asleep, int64_t since) {
    SlotWaitCounts& c = g_waits[slot];
    (asleep ? c.asleepNs : c.lookingNs).fetch_add(ZdNowNs() - since, std::memory_order_relaxed);
}

int ZdHardwareThreads() {
    // The processors the process may run on (taskset, cgroup cpusets), not the machine's: a
    // pool larger than the mask only makes threads wait for each other.
    for (size_t cpus = 1024; cpus <= 65536; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int got = sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count > 0 ? count : 1;
        if (errno != EINVAL) break; // EINVAL: the kernel's mask is larger than ours
    }
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : (int)n;
}

int ZdParseThreadCount(const char* text) {
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    errno = 0;
    const long n = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || n <= 0) return 0;
    return n > kMaxThreads ? kMaxThreads : (int)n;
}

namespace {

// Hands `job` to the workers (the pool's threads are started as needed).
void Dispatch(Pool& pool, Job& job, int workers) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.owner == 0) pool.owner = getpid();
    while ((int)pool.threads.size() < workers)
        pool.threads.emplace_back(WorkerLoop, &pool, (int)pool.threads.size());
    pool.job = &job;
    ++pool.generation;
}

// Waits until no worker is inside `job`, and with `everyTask` until each of its tasks has run;
// workers that come later find no job.
void AwaitJob(Pool& pool, Job& job, bool everyTask) {
    auto over = [&] { return (!everyTask || job.done.load() == job.count) && pool.busy == 0; };
    int64_t since = ZdNowNs();
    ZdSpinUntil(over, kSpinMicroseconds);
    ZdCountWait(0, false, since);
    std::unique_lock<std::mutex> lock(pool.mutex);
    since = ZdNowNs();
    pool.finished.wait(lock, over);
    ZdCountWait(0, true, since);
    pool.job = nullptr;
}

void GiveTurnBack(Pool& pool) {
    {
        std::lock_guard<std::mutex> lock(pool.turnMutex);
        pool.turn = Pool::Turn::Free;
    }
    pool.turnFree.notify_all();
}

} // namespace

void ZdParallelFor(int count, int threads, const std::function<void(int, int)>& task) {
    if (count <= 0) return;
    Pool& pool = ThePool();
    // A forked child (a death test) has none of the parent's workers: run on this thread.
    if (threads > 1 && pool.owner != 0 && pool.owner != getpid()) threads = 1;
    if (threads > count) threads = count;
    if (threads > kMaxThreads) threads = kMaxThreads;
    if (threads > 1) {
        // One loop at a time: devices on different threads take turns.
        std::unique_lock<std::mutex> lock(pool.turnMutex);
        pool.turnFree.wait(lock, [&] { return pool.turn != Pool::Turn::Loop; });
        if (pool.turn == Pool::Turn::Workers)
            threads = 1;
        else
            pool.turn = Pool::Turn::Loop;
    }
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) task(i, 0);
        return;
    }
    NoteSlotThread(0);
    Job job;
    job.task = &task;
    job.count = count;
    job.workers = threads - 1;
    Dispatch(pool, job, threads - 1);
    pool.wake.notify_all();
    RunTasks(job, 0);
    AwaitJob(pool, job, true);
    GiveTurnBack(pool);
}

bool ZdStartWorkers(int workers, const std::function<void(int)>& task) {
    Pool& pool = ThePool();
    if (workers < 1 || (pool.owner != 0 && pool.owner != getpid())) return false;
    if (workers > kMaxThreads - 1) workers = kMaxThreads - 1;
    {
        std::lock_guard<std::mutex> lock(pool.turnMutex);
        if (pool.turn != Pool::Turn::Free) return false;
        pool.turn = Pool::Turn::Workers;
    }
    NoteSlotThread(0);
    pool.backgroundTask = [task](int, int slot) { task(slot); };
    Job& job = pool.background;
    job.task = &pool.backgroundTask;
    job.count = workers;
    job.workers = workers;
    job.onePerWorker = true;
    job.next = 0;
    job.done = 0;
    Dispatch(pool, job, workers);
    pool.wake.notify_all();
    return true;
}

void ZdJoinWorkers() {
    Pool& pool = ThePool();
    // A child forked while they ran has none of the workers to wait for. A worker that has not
    // started its task by now is not waited for: its caller shares the work out, and a thread
    // whose processor is taken away for a while (a busy virtual machine's host) holds nobody up.
    if (pool.owner == getpid()) AwaitJob(pool, pool.background, false);
    pool.backgroundTask = nullptr;
    GiveTurnBack(pool);
}
